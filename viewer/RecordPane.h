// TRecordPane: the side pane that shows the current record's pictures and
// texts: BLOB and Graphic fields that hold JPEG or PNG data as pictures,
// Memo fields as text, and, in a Kavri 3.x catalogue, the picture files that
// the text fields Img1 and Img2 name (a missing file is said to be missing).
#pragma once

#include <QScrollArea>
#include <QString>

class QLabel;
class QPixmap;
class QPlainTextEdit;
class QVBoxLayout;

namespace kerba {
class TDataSet;
}

namespace kerbaview {

class TRecordPane : public QScrollArea {
  Q_OBJECT

 public:
  explicit TRecordPane(QWidget* parent = nullptr);

  // Shows the dataset's current record; an inactive or empty dataset shows
  // nothing. tableFolder resolves picture paths that are not absolute.
  void ShowRecord(kerba::TDataSet& dataset, const QString& tableFolder);
  void Clear();

  // What the pane shows, one line per item ("picture Img1 160x120", "text
  // Descr: ...", "missing Img2: path"), for the tests.
  const QStringList& Items() const { return items_; }
  // The text box of a Memo field shown (nil when it is not shown).
  QPlainTextEdit* MemoEdit(const QString& fieldName) const;

 signals:
  // The user asked to write a Memo's edited text (fieldName as the engine
  // names the field, UTF-8).
  void MemoEdited(const QString& fieldName, const QString& text);

 private:
  void AddPicture(const QString& caption, const QByteArray& bytes);
  void AddFile(const QString& caption, const QString& storedPath, const QString& tableFolder);
  // A caption and the picture under it, narrowed to the pane's width.
  void AddPictureWidgets(QLabel* title, const QPixmap& picture);
  // editableName: the field's name when its text may be edited here.
  void AddText(const QString& caption, const QString& text, const QString& editableName = QString());
  void AddNote(const QString& text);

  QWidget* content_;
  QVBoxLayout* layout_;
  QStringList items_;
};

// Whether the bytes begin as a JPEG or a PNG image does.
bool LooksLikePicture(const QByteArray& bytes);

}  // namespace kerbaview
