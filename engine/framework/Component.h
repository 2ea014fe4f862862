// The component base of the framework: a name that error messages use, the
// destroying flag, and free notifications (a component asks to be told when
// another one goes away, so that it can drop its reference).
//
// Ownership is plain C++ ownership: a component does not own other components.
// A descendant's destructor should call Destroying() first: it marks the
// component and tells every subscriber (Notification with opRemove) while the
// whole object is still intact.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kerba {

enum TOperation { opInsert, opRemove };

class TComponent;

// A plain event with its sender.
using TNotifyEvent = std::function<void(TComponent& sender)>;

class TComponent {
 public:
  TComponent() = default;
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // True once Destroying() ran: the component is going away.
  bool IsDestroying() const { return destroying_; }

  // Asks to be told (Notification(this, opRemove)) when component goes away.
  // Both sides drop the link when either is destroyed.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

 protected:
  // Marks the component as being destroyed and sends opRemove to everyone that
  // asked for it. Safe to call more than once.
  void Destroying();
  // Told that component is going away (operation opRemove).
  virtual void Notification(TComponent* component, TOperation operation) {}

 private:
  void Unlink(TComponent* component);

  std::string name_;
  bool destroying_ = false;
  std::vector<TComponent*> freeNotifies_;
};

}  // namespace kerba
