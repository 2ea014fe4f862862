// Dialogs for kerbaview's window tests: they answer the window's questions
// from a script and record what the window told the user.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>

#include "ViewerDialogs.h"

namespace kerbaview::test {

// Answers the window's questions from a script and records what it was told.
class ScriptedDialogs : public TViewerDialogs {
 public:
  void ShowError(QWidget*, const QString& text) override { shown.push_back("error: " + text); }
  void ShowInfo(QWidget*, const QString& text) override { shown.push_back("info: " + text); }
  bool Ask(QWidget*, const QString& text) override {
    shown.push_back("ask: " + text);
    return Next() == "yes";
  }
  TSaveAnswer AskSave(QWidget*, const QString& text) override {
    shown.push_back("save? " + text);
    const QString answer = Next();
    return answer == "save" ? TSaveAnswer::saSave : answer == "discard" ? TSaveAnswer::saDiscard : TSaveAnswer::saCancel;
  }
  QString AskFileName(QWidget*) override { return Next(); }
  bool AskPassword(QWidget*, QString& password) override {
    shown.push_back("password?");
    const QString answer = Next();
    if (answer == "cancel") return false;
    password = answer;
    return true;
  }
  QString Next() {
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<QString> answers;
  QStringList shown;
};

}  // namespace kerbaview::test
