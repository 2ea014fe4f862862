#include "delmoconv2xto3xU.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "AppTexts.h"
#include "ConversionRun.h"
#include "KavriApplication.h"
#include "MessageBoxes.h"
#include "PasswordDialog.h"
#include "ProgressText.h"

namespace kavri {
namespace {

const QColor kNavy(0, 0, 128);
const QColor kBlack(0, 0, 0);
constexpr char kHint[] = "Укажите каталог";

QFont BoldFont(const QWidget* owner) {
  QFont font = owner->font();
  font.setBold(true);
  return font;
}

// The text colour of an enabled control; a disabled one keeps the style's
// greyed text, so that it looks disabled.
void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(group, QPalette::Text, colour);
    palette.setColor(group, QPalette::ButtonText, colour);
  }
  widget->setPalette(palette);
}

constexpr int kProgressHeight = 20;
constexpr int64_t kProgressRange = 1000000;

// While a modal box is up during a run, the cursor over it is the normal one.
class TNormalCursor {
 public:
  explicit TNormalCursor(bool busy) : busy_(busy) {
    if (busy_) QApplication::restoreOverrideCursor();
  }
  ~TNormalCursor() {
    if (busy_) QApplication::setOverrideCursor(Qt::BusyCursor);
  }
  TNormalCursor(const TNormalCursor&) = delete;
  TNormalCursor& operator=(const TNormalCursor&) = delete;

 private:
  bool busy_;
};

QLabel* CreateLabel(QWidget* parent, const char* text, QRect place) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(place);
  label->setFont(BoldFont(parent));
  SetTextColour(label, kNavy);
  return label;
}

TPathEdit* CreatePathEdit(QWidget* parent, QRect place) {
  auto* edit = new TPathEdit(parent);
  edit->setGeometry(place);
  return edit;
}

QPushButton* CreateButton(QWidget* parent, const char* text, QRect place, const char* hint) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setGeometry(place);
  button->setFont(BoldFont(parent));
  button->setAutoDefault(false);
  button->setDefault(false);
  if (hint != nullptr) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

QCheckBox* CreateCheckBox(QWidget* parent, const char* text, QRect place) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setGeometry(place);
  box->setFont(BoldFont(parent));
  SetTextColour(box, kBlack);
  box->setChecked(false);
  return box;
}

// A read-only text box that Tab leaves, its text selectable, with the given
// vertical scroll bar and none across.
template <typename TTextBox>
TTextBox* CreateTextBox(QWidget* parent, QRect place, Qt::ScrollBarPolicy vertical) {
  auto* box = new TTextBox(parent);
  box->setGeometry(place);
  box->setReadOnly(true);
  box->setTabChangesFocus(true);
  box->setFocusPolicy(Qt::StrongFocus);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setVerticalScrollBarPolicy(vertical);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Nothing is typed here: no caret blinks, the text is still selected by
  // mouse and keyboard.
  box->setCursorWidth(0);
  return box;
}

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

TfmMain::TfmMain(std::unique_ptr<TConversionTable> tableFrom, std::unique_ptr<TConversionTable> tableTo,
                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      TableFrom(std::move(tableFrom)),
      TableTo(std::move(tableTo)) {
  setObjectName("fmMain");
  setWindowTitle(QString::fromUtf8(texts::kWindowCaption));
  setFixedSize(609, 449);

  // The layout is in pixels of an 8 point "MS Sans Serif" at 96 dpi and is
  // not scaled with the screen's font. Where that font is missing, one of
  // about its width takes its place so that the captions fit their controls.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                              QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed")});
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  font.setBold(false);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);

  BrowseFolderDialog.Title = QString::fromUtf8(texts::kBrowseDefaultTitle);
  CreateControls();
  SetTabOrder();
  ConnectHandlers();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
  // Key preview: the window sees every key before the focused control.
  qApp->installEventFilter(this);
}

TfmMain::~TfmMain() { qApp->removeEventFilter(this); }

void TfmMain::CreateControls() {
  lbFrom = CreateLabel(this, "Каталог программы Kavri v2.x", {8, 136, 264, 13});
  lbTo = CreateLabel(this, "Каталог программы Kavri v3.x", {8, 248, 264, 13});
  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::VLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(352, 0, 2, 449);
  lbImg1 = CreateLabel(this, "Каталог для сохранения изображений", {8, 184, 230, 13});
  lbImg2 = CreateLabel(this, "из программы Kavri v2.x", {8, 200, 230, 13});
  pathFrom = CreatePathEdit(this, {24, 154, 233, 21});
  bFrom = CreateButton(this, "Выбрать", {264, 152, 83, 25}, kHint);
  pathTo = CreatePathEdit(this, {24, 266, 233, 21});
  bTo = CreateButton(this, "Выбрать", {262, 264, 83, 25}, kHint);

  gbLists = new QGroupBox(QStringLiteral(" Копировать списки "), this);
  gbLists->setGeometry(8, 296, 337, 105);
  gbLists->setFont(BoldFont(this));
  SetTextColour(gbLists, kNavy);
  chbFrom = CreateCheckBox(gbLists, "Источник поступления", {16, 24, 158, 17});
  chbForma = CreateCheckBox(gbLists, "Форма поступления", {16, 40, 144, 17});
  chbKol = CreateCheckBox(gbLists, "Коллекция", {200, 24, 87, 17});
  bCheck = CreateButton(gbLists, "Выбрать все", {14, 64, 99, 25}, nullptr);
  bUncheck = CreateButton(gbLists, "Сбросить все", {126, 64, 99, 25}, nullptr);
  SetTextColour(bCheck, kBlack);
  SetTextColour(bUncheck, kBlack);

  bOK = CreateButton(this, "OK", {126, 416, 83, 25}, nullptr);
  bCancel = CreateButton(this, "Отмена / Выход", {224, 416, 121, 25}, nullptr);

  Memo = CreateTextBox<QTextEdit>(this, {8, 8, 337, 113}, Qt::ScrollBarAlwaysOff);
  Memo->setLineWrapMode(QTextEdit::NoWrap);
  QPalette memoPalette = Memo->palette();
  memoPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
  Memo->setPalette(memoPalette);
  Memo->document()->setDocumentMargin(2);
  for (const char* line : texts::kIntroLines) Memo->append(QString::fromUtf8(line));
  // Centred lines of the 13 pixels an 8 point line takes, so that all eight
  // fit the box whatever font stands in.
  QTextBlockFormat lines;
  lines.setAlignment(Qt::AlignHCenter);
  lines.setLineHeight(13, QTextBlockFormat::FixedHeight);
  QTextCursor cursor(Memo->document());
  cursor.select(QTextCursor::Document);
  cursor.mergeBlockFormat(lines);
  Memo->moveCursor(QTextCursor::Start);

  mmDone = CreateTextBox<QPlainTextEdit>(this, {360, 8, 241, 433}, Qt::ScrollBarAlwaysOn);
  // Inside the log's frame, along its bottom edge left of the scroll bar: no
  // control moves when it shows.
  pbProgress = new QProgressBar(mmDone);
  const int frame = mmDone->frameWidth();
  const int width = mmDone->width() - 2 * frame - mmDone->verticalScrollBar()->sizeHint().width();
  pbProgress->setGeometry(frame, mmDone->height() - frame - kProgressHeight, width, kProgressHeight);
  pbProgress->setAlignment(Qt::AlignCenter);
  pbProgress->setTextVisible(true);
  pbProgress->hide();

  pathImg = CreatePathEdit(this, {24, 218, 233, 21});
  bImg = CreateButton(this, "Выбрать", {262, 216, 83, 25}, kHint);
}

void TfmMain::SetTabOrder() {
  QWidget* const order[] = {Memo,    pathFrom, bFrom,  pathImg,  bImg, pathTo, bTo,   chbFrom,
                            chbForma, chbKol,  bCheck, bUncheck, bOK,  bCancel, mmDone};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TfmMain::ConnectHandlers() {
  auto handle = [this](QPushButton* button, void (TfmMain::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { RunHandler([&] { (this->*handler)(); }); });
  };
  handle(bFrom, &TfmMain::bFromClick);
  handle(bImg, &TfmMain::bImgClick);
  handle(bTo, &TfmMain::bToClick);
  handle(bCheck, &TfmMain::bCheckClick);
  handle(bUncheck, &TfmMain::bUncheckClick);
  handle(bCancel, &TfmMain::bCancelClick);
  handle(bOK, &TfmMain::bOKClick);
}

void TfmMain::Block(bool enabled) {
  if (!enabled) {
    QWidget* focused = QApplication::focusWidget();
    focusBeforeRun_ = focused != nullptr && focused->window() == this ? focused : nullptr;
  }
  QWidget* const inputs[] = {pathFrom, bFrom,  pathImg, bImg,     pathTo, bTo,    chbFrom,
                             chbForma, chbKol, bCheck,  bUncheck, bOK,    bCancel};
  for (QWidget* input : inputs) input->setEnabled(enabled);
  if (enabled && focusBeforeRun_ != nullptr && focusBeforeRun_->isEnabled()) focusBeforeRun_->setFocus();
}

void TfmMain::chb_tf(bool checked) {
  for (QCheckBox* box : findChildren<QCheckBox*>()) box->setChecked(checked);
}

void TfmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RunHandler([this] { FormShow(); });
}

void TfmMain::FormShow() {
  pathFrom->clear();
  pathTo->clear();
  mmDone->clear();
  bFrom->setFocus();
  // The focused control shows its outline from the start, as it does once
  // the user has pressed Tab.
  setAttribute(Qt::WA_KeyboardFocusChange);
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  if (static_cast<QWidget*>(watched)->window() != this) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
  RunHandler([&] { FormKeyDown(key); });
  // Enter and Escape belong to the window: the focused control gets neither.
  return true;
}

void TfmMain::FormKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) bOKClick();
  if (key == Qt::Key_Escape) {
    // During a run Escape asks whether to stop it; the window stays.
    if (running_) {
      AskStop();
      return;
    }
    close();
  }
}

void TfmMain::closeEvent(QCloseEvent* event) {
  if (!running_) {
    QWidget::closeEvent(event);
    return;
  }
  // Closing in the middle of a run would pull the tables from under it: the
  // window closes when the run has stopped or ended.
  event->ignore();
  if (AskStop() || stage_ == TProgressStage::psWrite || !stage_) closeAfterRun_ = true;
}

bool TfmMain::AskStop() {
  // Once the new table is being written, or the lists copied, the run ends
  // by itself in a moment.
  if (stopAsked_ || !stage_ || *stage_ == TProgressStage::psWrite) return stopAsked_;
  TNormalCursor cursor(busyCursor_);
  if (MessageBoxes().Ask(this, QString::fromUtf8(texts::kStopCaption), QString::fromUtf8(texts::kStopQuestion)))
    stopAsked_ = true;
  return stopAsked_;
}

void TfmMain::ChooseFolder(const char* title, QLineEdit* target, QWidget* focusOnChoice,
                           QWidget* focusOnCancel) {
  mmDone->clear();
  BrowseFolderDialog.Title = QString::fromUtf8(title);
  BrowseFolderDialog.InitialFolder = StartFolder(target);
  if (BrowseFolderDialog.Execute(this)) {
    target->setText(BrowseFolderDialog.Folder);
    lastChosen_ = BrowseFolderDialog.Folder;
    focusOnChoice->setFocus();
  } else {
    focusOnCancel->setFocus();
  }
}

QString TfmMain::StartFolder(const QLineEdit* target) const {
  if (!target->text().isEmpty()) return target->text();
  if (!lastChosen_.isEmpty()) return lastChosen_;
  return QDir::homePath();
}

void TfmMain::bFromClick() { ChooseFolder(texts::kBrowseFromTitle, pathFrom, bTo, bFrom); }
void TfmMain::bImgClick() { ChooseFolder(texts::kBrowseImgTitle, pathImg, bTo, bImg); }
void TfmMain::bToClick() { ChooseFolder(texts::kBrowseToTitle, pathTo, chbFrom, bTo); }
void TfmMain::bCheckClick() { chb_tf(true); }
void TfmMain::bUncheckClick() { chb_tf(false); }
void TfmMain::bCancelClick() { close(); }

void TfmMain::bOKClick() {
  // The window takes events during a run: Enter then starts nothing.
  if (running_) return;
  running_ = true;
  stopAsked_ = false;
  closeAfterRun_ = false;
  struct TRunEnd {
    TfmMain& window;
    ~TRunEnd() {
      window.EndProgress();
      window.running_ = false;
      if (window.closeAfterRun_) QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    }
  } runEnd{*this};
  TConversionRun run(*this, *TableFrom, *TableTo);
  run.Execute(Inputs());
}

TConversionInputs TfmMain::Inputs() const {
  TConversionInputs inputs;
  inputs.PathFrom = pathFrom->text().toStdString();
  inputs.PathImg = pathImg->text().toStdString();
  inputs.PathTo = pathTo->text().toStdString();
  inputs.ListFrom = chbFrom->isChecked();
  inputs.ListForma = chbForma->isChecked();
  inputs.ListKol = chbKol->isChecked();
  return inputs;
}

void TfmMain::ClearLog() { mmDone->clear(); }

void TfmMain::AppendLog(const std::string& line) { mmDone->appendPlainText(FromUtf8(line)); }

void TfmMain::ShowMessage(TMessageKind kind, const std::string& text) {
  TNormalCursor cursor(busyCursor_);
  switch (kind) {
    case TMessageKind::mkError:
      MessageBoxes().Show(this, texts::kCaptionError, FromUtf8(text), TBoxIcon::biError);
      break;
    case TMessageKind::mkInformation:
      MessageBoxes().Show(this, texts::kCaptionMessage, FromUtf8(text), TBoxIcon::biInformation);
      break;
    case TMessageKind::mkPlain:
    case TMessageKind::mkPasswordInvalid:
      MessageBoxes().Show(this, texts::kApplicationTitle, FromUtf8(text), TBoxIcon::biNone);
      break;
  }
}

void TfmMain::MoveFocus(TFocusTarget target) {
  switch (target) {
    case TFocusTarget::ftFrom:
      bFrom->setFocus();
      break;
    case TFocusTarget::ftImg:
      bImg->setFocus();
      break;
    case TFocusTarget::ftTo:
      bTo->setFocus();
      break;
    case TFocusTarget::ftCancel:
      bCancel->setFocus();
      break;
  }
}

void TfmMain::ResetInputs() {
  chb_tf(false);
  pathFrom->clear();
  pathTo->clear();
}

bool TfmMain::AskReplaceFile(const std::string& path) {
  TNormalCursor cursor(busyCursor_);
  const QString question = QString::fromUtf8(texts::kReplaceQuestion).arg(FromUtf8(path));
  return MessageBoxes().Ask(this, QString::fromUtf8(texts::kReplaceCaption), question);
}

bool TfmMain::AskPassword(const std::string& prompt, std::string& password) {
  TNormalCursor cursor(busyCursor_);
  QString text = FromUtf8(password);
  if (!PasswordDialog(QString::fromUtf8(texts::kPasswordCaption), FromUtf8(prompt), text)) return false;
  password = text.toStdString();
  return true;
}

bool TfmMain::Progress(TProgressStage stage, int64_t done, int64_t total) {
  SetBusyCursor(true);
  const bool newStage = stage_ != stage;
  stage_ = stage;
  // Bytes of a large file do not fit the bar's range: it counts in parts of
  // the whole then.
  const int64_t range = std::clamp<int64_t>(total, 0, kProgressRange);
  pbProgress->setRange(0, static_cast<int>(range));
  pbProgress->setValue(static_cast<int>(total > 0 ? std::clamp<int64_t>(done, 0, total) * range / total : 0));
  pbProgress->setFormat(FromUtf8(ProgressText(stage, done, total)));
  pbProgress->show();
  // A turn of the event loop now and then: the window repaints, and Escape
  // can ask to stop. The inputs are disabled, and Enter starts nothing.
  if (newStage || done == total || !sinceEvents_.isValid() || sinceEvents_.elapsed() >= EventsInterval) {
    QCoreApplication::processEvents();
    sinceEvents_.start();
  }
  return !stopAsked_;
}

void TfmMain::EndProgress() {
  stage_.reset();
  pbProgress->hide();
  SetBusyCursor(false);
}

void TfmMain::SetBusyCursor(bool busy) {
  if (busy == busyCursor_) return;
  busyCursor_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::BusyCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace kavri
