// The questions and messages kerbaview puts to the user, behind an interface
// so that the tests answer them instead of waiting for a click.
#pragma once

#include <QString>

class QWidget;

namespace kerbaview {

enum class TSaveAnswer { saSave, saDiscard, saCancel };

class TViewerDialogs {
 public:
  virtual ~TViewerDialogs() = default;
  virtual void ShowError(QWidget* owner, const QString& text) = 0;
  virtual void ShowInfo(QWidget* owner, const QString& text) = 0;
  // Yes or No; true for Yes.
  virtual bool Ask(QWidget* owner, const QString& text) = 0;
  // Save, do not save, or cancel (unsaved changes).
  virtual TSaveAnswer AskSave(QWidget* owner, const QString& text) = 0;
  // A table file to open; empty when cancelled.
  virtual QString AskFileName(QWidget* owner) = 0;
  // The password of a protected table; false when cancelled.
  virtual bool AskPassword(QWidget* owner, QString& password) = 0;
};

// The dialogs in use: Qt's own unless a test installed others.
TViewerDialogs& ViewerDialogs();
// Installs dialogs (not owned); null restores Qt's.
void SetViewerDialogs(TViewerDialogs* dialogs);
// Makes the dialogs the engine's password prompt and message display.
void InstallViewerUiHooks();
// How many times the engine has asked for a password through these hooks
// (an open that failed after asking failed on the password, not on damage).
int PasswordQuestionCount();

}  // namespace kerbaview
