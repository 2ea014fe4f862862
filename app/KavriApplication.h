// The converter's application object. An error that escapes an event handler
// is shown in the application's general error box, titled with the
// application's title, and the program goes on running.
#pragma once

#include <QApplication>
#include <exception>

namespace kavri {

class TKavriApplication : public QApplication {
 public:
  TKavriApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The general error box for the error held by error (engine messages are
// code page 1251 and converted here).
void ShowApplicationException(std::exception_ptr error);

// Runs a handler; an error that escapes it goes to the general error box.
template <typename Handler>
void RunHandler(Handler&& handler) {
  try {
    handler();
  } catch (...) {
    ShowApplicationException(std::current_exception());
  }
}

}  // namespace kavri
