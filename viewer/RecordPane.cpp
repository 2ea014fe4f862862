/*
 * Shows the current record's pictures and long texts in a scrolling column beside the grid.
 * ShowRecord empties the pane and walks every field: BLOB and graphic values are decoded as
 * pictures, Memo values become text boxes, and in a dataset with both Img1 and RegN fields the
 * string fields Img1 and Img2 name picture files looked up on disk. Each shown item also adds a
 * line to items_, and an editable Memo box reports its text through MemoEdited.
 */
#include "RecordPane.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "KerbaTableModel.h"
#include "ViewerFeatureTexts.h"
#include "ViewerTexts.h"
#include "framework/BlobFields.h"
#include "framework/DataSet.h"
#include "framework/StringField.h"
#include "platform/Files.h"

namespace kerbaview {

namespace {

constexpr int kPictureWidth = 320;

// Replaces the text's placeholders in turn, so values {a, b} fill %1 then %2.
QString Fill(const char* text, std::initializer_list<QString> values) {
  QString filled = QString::fromUtf8(text);
  for (const QString& value : values) filled = filled.arg(value);
  return filled;
}

bool IsPictureField(const kerba::TField* field) {
  return field->DataType() == kerba::ftBlob || field->DataType() == kerba::ftGraphic;
}

bool IsTextField(const kerba::TField* field) {
  return field->DataType() == kerba::ftMemo || field->DataType() == kerba::ftFmtMemo;
}

// A stored picture path as a path on this system: as written, then with
// Windows separators turned, then under the table's folder.
QString FindPictureFile(const QString& stored, const QString& tableFolder) {
  // E.g. stored pics\a.jpg with folder /data/t tries pics\a.jpg, pics/a.jpg, /data/t/pics/a.jpg
  // and /data/t/../a.jpg, in that order; the first existing one wins, and none gives an empty
  // path.
  QStringList candidates{stored};
  QString slashed = stored;
  slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (slashed != stored) candidates << slashed;
  if (!tableFolder.isEmpty()) {
    candidates << tableFolder + QLatin1Char('/') + slashed;
    candidates << tableFolder + QStringLiteral("/../") + QFileInfo(slashed).fileName();
  }
  for (const QString& candidate : candidates) {
    const std::string resolved = kerba::ResolvePath(candidate.toStdString());
    if (kerba::FileExists(resolved)) return QString::fromStdString(resolved);
  }
  return {};
}

}  // namespace

bool LooksLikePicture(const QByteArray& bytes) {
  // Only bytes that begin with one of these two signatures are handed to the decoder; anything
  // else is reported as not a picture, with its size.
  return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n");
}

TRecordPane::TRecordPane(QWidget* parent) : QScrollArea(parent), content_(new QWidget), layout_(nullptr) {
  layout_ = new QVBoxLayout(content_);
  layout_->setAlignment(Qt::AlignTop);
  setWidget(content_);
  setWidgetResizable(true);
  // Wide enough for a picture scaled to kPictureWidth plus some margin.
  setMinimumWidth(kPictureWidth + 40);
}

void TRecordPane::Clear() {
  // Takes every item out of the layout and deletes its widget, so the previous record's boxes and
  // pictures are gone before the next is shown.
  while (QLayoutItem* item = layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  items_.clear();
}

void TRecordPane::ShowRecord(kerba::TDataSet& dataset, const QString& tableFolder) {
  Clear();
  // A closed dataset, or an empty one not inserting, shows nothing, not even the empty note.
  if (!dataset.Active() || (dataset.IsEmpty() && dataset.State() != kerba::dsInsert)) return;
  const bool kavri3 = dataset.FindField("Img1") != nullptr && dataset.FindField("RegN") != nullptr;
  try {
    for (kerba::TField* field : dataset.Fields()) {
      const QString caption = FromEngine(field->DisplayName());
      if (IsPictureField(field)) {
        if (!field->IsNull()) {
          const std::string bytes = field->AsString();
          AddPicture(caption, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
      } else if (IsTextField(field)) {
        // A Memo that may be edited is shown empty too, so that it can be written.
        if (field->CanModify())
          AddText(caption, FromEngine(field->AsString()), FromEngine(field->FieldName()));
        else if (!field->IsNull())
          AddText(caption, FromEngine(field->AsString()));
      } else if (kavri3 && dynamic_cast<kerba::TStringField*>(field) != nullptr &&
                 (field->FieldName() == "Img1" || field->FieldName() == "Img2")) {
        if (!field->IsNull()) AddFile(caption, FromEngine(field->AsString()), tableFolder);
      }
    }
  } catch (...) {
    // An engine error ends the walk; items already added stay, followed by the error as a note.
    AddNote(CurrentErrorText());
  }
  if (items_.isEmpty()) AddNote(QString::fromUtf8(texts::kPaneEmpty));
  // What is left of the pane's height stays below the items, not between them.
  layout_->addStretch(1);
}

void TRecordPane::AddPicture(const QString& caption, const QByteArray& bytes) {
  if (!LooksLikePicture(bytes)) {
    AddNote(Fill(texts::kPaneNotPicture, {caption, QString::number(bytes.size())}));
    return;
  }
  QPixmap picture;
  if (!picture.loadFromData(bytes)) {
    AddNote(Fill(texts::kPaneBadPicture, {caption}));
    return;
  }
  AddPictureWidgets(new QLabel(caption), picture);
  items_ << QStringLiteral("picture %1 %2x%3").arg(caption).arg(picture.width()).arg(picture.height());
}

void TRecordPane::AddFile(const QString& caption, const QString& storedPath, const QString& tableFolder) {
  const QString path = FindPictureFile(storedPath, tableFolder);
  if (path.isEmpty()) {
    AddNote(Fill(texts::kPaneFileMissing, {caption, storedPath}));
    // The note's entry in items_ is replaced by a line naming the missing path.
    items_.last() = QStringLiteral("missing %1: %2").arg(caption, storedPath);
    return;
  }
  QPixmap picture;
  if (!picture.load(path)) {
    AddNote(Fill(texts::kPaneBadPicture, {caption}));
    return;
  }
  auto* title = new QLabel(Fill(texts::kPaneFile, {caption, QFileInfo(path).fileName()}));
  title->setToolTip(path);
  AddPictureWidgets(title, picture);
  items_ << QStringLiteral("file %1 %2x%3").arg(caption).arg(picture.width()).arg(picture.height());
}

void TRecordPane::AddPictureWidgets(QLabel* title, const QPixmap& picture) {
  auto* image = new QLabel;
  // Pictures wider than 320 pixels are scaled down to that width with their proportions kept;
  // narrower ones are shown as they are.
  image->setPixmap(picture.width() > kPictureWidth ? picture.scaledToWidth(kPictureWidth, Qt::SmoothTransformation)
                                                   : picture);
  layout_->addWidget(title);
  layout_->addWidget(image);
}

void TRecordPane::AddText(const QString& caption, const QString& text, const QString& editableName) {
  auto* title = new QLabel(caption);
  auto* edit = new QPlainTextEdit(text);
  edit->setReadOnly(editableName.isEmpty());
  edit->setMaximumHeight(120);
  layout_->addWidget(title);
  layout_->addWidget(edit);
  if (!editableName.isEmpty()) {
    // The field name as object name lets MemoEdit find this box again.
    edit->setObjectName(editableName);
    auto* apply = new QPushButton(QString::fromUtf8(texts::kMemoApply));
    // Apply stays disabled until the text first changes; clicking it emits MemoEdited with the
    // field name and the box's current text.
    apply->setEnabled(false);
    connect(edit, &QPlainTextEdit::textChanged, apply, [apply] { apply->setEnabled(true); });
    connect(apply, &QPushButton::clicked, this,
            [this, editableName, edit] { emit MemoEdited(editableName, edit->toPlainText()); });
    layout_->addWidget(apply, 0, Qt::AlignRight);
  }
  items_ << QStringLiteral("text %1: %2").arg(caption, text);
}

QPlainTextEdit* TRecordPane::MemoEdit(const QString& fieldName) const {
  return content_->findChild<QPlainTextEdit*>(fieldName);
}

void TRecordPane::AddNote(const QString& text) {
  auto* note = new QLabel(text);
  note->setWordWrap(true);
  layout_->addWidget(note);
  items_ << QStringLiteral("note %1").arg(text);
}

}  // namespace kerbaview
