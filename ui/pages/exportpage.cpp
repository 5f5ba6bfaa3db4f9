/*
 * Collects the choices for exporting timetables and starts the export. User changes run handlers
 * that write into the school document through session().edit, while showing a document goes the
 * other way with signals blocked, so that display alone edits nothing. Start times are changed
 * through one picker laid over the clicked grid cell, and a new time or a new lesson length also
 * recomputes the end times inside the same edit. The export folder and the choice to list teaching
 * days only live in an ini file instead of the document. The export takes its options from the
 * controls and its timetable data from the model.
 */
#include "exportpage.h"

#include "dialogs.h"
#include "flexgrid.h"
#include "naming.h"
#include "pagehost.h"
#include "periodtimes.h"
#include "schooldocument.h"
#include "schoolmodel.h"
#include "schoolsession.h"
#include "timetableexport.h"

#include <QApplication>
#include <QFileDialog>
#include <QSettings>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kelvora {

namespace {
// Five spaces, as wide as a time like "07:30". It is an entry of its own in the picker, so a
// period can be given a blank time, and a cell holding it is found again by exact match.
const QString kBlankTime = QStringLiteral("     ");

// Pads with a leading zero: 7 becomes "07", 18 stays "18".
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
}  // namespace

// Controls get their starting texts and checks before the signals are connected, so building the
// page calls no handler and makes no edit.
ExportPage::ExportPage(PageHost& host, QWidget* parent) : Page(host, parent) {
  MSFSJ = new FlexGrid(this);
  MSFSJ->setObjectName(QStringLiteral("MSFSJ"));
  // A heading row and one row per term; a heading column and seven period columns.
  MSFSJ->setRows(3);
  MSFSJ->setCols(8);
  MSFSJ->setFixedRows(1);
  MSFSJ->setFixedCols(1);

  Combo8 = new QComboBox(this);
  Combo8->setObjectName(QStringLiteral("Combo8"));
  // Minutes outside the list can be typed, and NoInsert keeps typed texts from being added to the
  // list.
  Combo8->setEditable(true);
  Combo8->setInsertPolicy(QComboBox::NoInsert);

  Combo9 = new QComboBox(this);
  Combo9->setObjectName(QStringLiteral("Combo9"));
  Combo9->setMaxVisibleItems(16);

  Label2 = new QLabel(QStringLiteral("每节课时间"), this);
  Label2->setObjectName(QStringLiteral("Label2"));

  Text3 = new QLineEdit(QStringLiteral("输入学校名称"), this);
  Text3->setObjectName(QStringLiteral("Text3"));
  Text3->setMaxLength(kMaxDocumentTextLength);  // what a school document holds

  const QString termNames[2] = {QStringLiteral("春季"), QStringLiteral("秋季")};
  for (int i = 0; i < 2; ++i) {
    Option1[i] = new QRadioButton(termNames[i], this);
    Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    // The term can be chosen only while 加上时间 is checked, and that box starts unchecked.
    Option1[i]->setEnabled(false);
  }
  Option1[0]->setChecked(true);

  const QString checkNames[7] = {QStringLiteral("加上时间"), QStringLiteral("总课表"),
                                 QStringLiteral("班级课表"), QStringLiteral("教师课表"),
                                 QStringLiteral("小学"),     QStringLiteral("初中"),
                                 QStringLiteral("教师课表中显示科目")};
  const bool checkedAtStart[7] = {false, true, true, true, false, false, true};
  for (int i = 0; i < 7; ++i) {
    Check2[i] = new QCheckBox(checkNames[i], this);
    Check2[i]->setObjectName(QStringLiteral("Check2_%1").arg(i));
    Check2[i]->setChecked(checkedAtStart[i]);
  }
  // The two participation mirrors are never shown.
  Check2[4]->hide();
  Check2[5]->hide();

  Command2 = new QPushButton(QStringLiteral("导出课表"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  exportTo = new QPushButton(QStringLiteral("导出到…"), this);
  exportTo->setObjectName(QStringLiteral("exportTo"));
  exportFolder = new QLabel(this);
  exportFolder->setObjectName(QStringLiteral("exportFolder"));
  exportFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  teachingDaysOnly = new QCheckBox(QStringLiteral("只列上课的日子"), this);
  teachingDaysOnly->setObjectName(QStringLiteral("teachingDaysOnly"));
  teachingDaysOnly->setToolTip(QStringLiteral("班级课表和教师课表中不列不上课的日子（如周六、周日）"));
  // Held as a replaceable function, so the page can be driven without opening a dialog. The dialog
  // reports a cancel as an empty string, which becomes nullopt here.
  chooseFolder = [this](const QString& start) -> std::optional<QString> {
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("导出到"), start);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
  };

  // Needs every control to exist already, since it sets the geometry of them all.
  placeControls();
  hideEditor(Combo9);
  guardChooser(Combo8);

  // Program-set values raise the same notifications as user edits.
  connect(Combo8, &QComboBox::currentTextChanged, this, [this] { Combo8_Change(); });
  connect(Text3, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
  for (int i = 0; i < 7; ++i)
    connect(Check2[i], &QCheckBox::stateChanged, this, [this, i] { Check2_Click(i); });
  // The two term buttons exclude each other, so a change either way toggles the second one, and
  // this single connection reports both. Connecting the first as well would make two edits of one
  // change.
  connect(Option1[1], &QRadioButton::toggled, this, [this] {
    const int term = selectedTerm();
    session().edit(QStringLiteral("修改学期"), [term](SchoolDocument& doc) { doc.term = term; }, {.quiet = true});
  });
  connect(MSFSJ, &FlexGrid::clicked, this, [this] { MSFSJ_Click(); });
  // activated is sent for a user's pick but not for setCurrentIndex, which is why MSFSJ_Click
  // calls the handler itself.
  connect(Combo9, &QComboBox::activated, this, [this] { Combo9_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(exportTo, &QPushButton::clicked, this, [this] { chooseExportFolder(); });
  connect(teachingDaysOnly, &QCheckBox::toggled, this, [this] { saveSettings(); });
  showExportFolder();
}

void ExportPage::placeControls() {
  // Design size 697 x 289.
  resize(697, 289);
  Text3->setGeometry(16, 16, 320, 26);
  Label2->setGeometry(360, 0, 160, 16);
  Combo8->setGeometry(360, 16, 120, 26);
  MSFSJ->setGeometry(16, 56, 665, 84);
  MSFSJ->setColWidth(0, 1200);
  for (int c = 1; c < 8; ++c) MSFSJ->setColWidth(c, 1200);
  Check2[0]->setGeometry(16, 152, 120, 24);
  Option1[0]->setGeometry(140, 152, 80, 24);
  Option1[1]->setGeometry(220, 152, 80, 24);
  Check2[1]->setGeometry(16, 184, 100, 24);
  Check2[2]->setGeometry(120, 184, 100, 24);
  Check2[3]->setGeometry(224, 184, 100, 24);
  Check2[6]->setGeometry(328, 184, 180, 24);
  Check2[4]->setGeometry(16, 216, 80, 24);
  Check2[5]->setGeometry(100, 216, 80, 24);
  Command2->setGeometry(16, 240, 140, 32);
  teachingDaysOnly->setGeometry(512, 184, 170, 24);
  exportTo->setGeometry(164, 240, 100, 32);
  exportFolder->setGeometry(272, 240, 417, 32);
}

void ExportPage::showVersion() {
  // Replaces the label's first text with "Ver 1.02". Dividing by 100.0 keeps the decimals;
  // whole-number division would show 1.00.
  Label2->setText(QStringLiteral("Ver ") + QString::number(102 / 100.0, 'f', 2));
}

// Grid cells lie one row and one column past the model's indexes because of the headings:
// periodTimes[1][0] goes to row 2, column 1.
void ExportPage::loadPeriodTimes() {
  const auto& m = model();
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p) MSFSJ->setText(r + 1, p + 1, m.periodTimes[r][p]);
}

void ExportPage::writeFixedTexts() {
  MSFSJ->setText(0, 0, QStringLiteral("上课时间"));
  for (int p = 0; p < kPeriodsPerDay; ++p) MSFSJ->setText(0, p + 1, halfDayName(p) + u' ' + periodNumeral(p));
  MSFSJ->setText(1, 0, QStringLiteral("春季"));
  MSFSJ->setText(2, 0, QStringLiteral("秋季"));
}

// Appends 30 to 60 in steps of five, seven entries, without clearing first, so a second call would
// double them. Signals are blocked because adding to an empty box can change its text, which would
// run Combo8_Change and edit the document.
void ExportPage::fillMinutesList() {
  const QString text = Combo8->currentText();
  const QSignalBlocker block(Combo8);
  for (int m = 30; m <= 60; m += 5) Combo8->addItem(QString::number(m) + QStringLiteral("分钟"));
  // Adding items must not replace what the box shows.
  Combo8->setCurrentIndex(-1);
  Combo8->setEditText(text);
}

// One blank entry, then 06:00 to 18:55 in steps of five minutes: 13 hours of 12 times, 157 entries
// in all. Nothing is selected until a cell is clicked.
void ExportPage::fillTimeList() {
  const QSignalBlocker block(Combo9);
  Combo9->addItem(kBlankTime);
  for (int h = 6; h <= 18; ++h)
    for (int m = 0; m < 60; m += 5) Combo9->addItem(twoDigits(h) + u':' + twoDigits(m));
  Combo9->setCurrentIndex(-1);
}

int ExportPage::minutesPerPeriod() const { return leadingNumber(Combo8->currentText()); }

int ExportPage::selectedTerm() const { return Option1[0]->isChecked() ? 0 : 1; }

// Runs on each change of the text, half-typed numbers included. The value is held to 0..255, so
// "300分钟" stores 255 and a text without a leading number stores 0. End times are computed within
// the same edit, so they do not lag behind the minutes.
void ExportPage::Combo8_Change() {
  const int minutes = std::clamp(minutesPerPeriod(), 0, 255);
  session().edit(QStringLiteral("修改每节课时间"), [minutes](SchoolDocument& doc) {
    doc.minutesPerPeriod = minutes;
    doc.model.exportSettingsDirty = true;
    computeEndTimes(doc.model, minutes);
  }, {.mergeKey = 0x300, .quiet = true});
}

// Remembers the clicked cell in editRow and editCol, because Combo9_Click writes to that cell and
// not to the grid's current one. Clicks on the headings are ignored.
void ExportPage::MSFSJ_Click() {
  const int row = MSFSJ->row();
  const int col = MSFSJ->col();
  if (row < 1 || row > 2 || col < 1 || col > 7) return;
  editRow = row;
  editCol = col;
  if (!placeEditor(Combo9, MSFSJ, row, col)) return;
  // Selecting the cell's own time counts as a choice when it changes the
  // picker's selection, so the unchanged time is written once more.
  const int index = Combo9->findText(MSFSJ->text(row, col), Qt::MatchExactly);
  // A time missing from the list, such as 07:03, gives -1: the picker then keeps its earlier
  // selection and the cell is not written.
  if (index >= 0 && index != Combo9->currentIndex()) {
    Combo9->setCurrentIndex(index);
    Combo9_Click();
  }
  Combo9->setFocus();
}

// Writes the picked time to the remembered cell and to the model, one index lower each way: row 2,
// column 3 is periodTimes[1][2]. The end times use the minutes stored in the document, which are
// already clamped, and not the text of the box.
void ExportPage::Combo9_Click() {
  const int index = Combo9->currentIndex();
  if (index < 0) return;
  const int row = editRow;
  const int col = editCol;
  if (row < 1 || row > 2 || col < 1 || col > 7) return;
  const QString time = Combo9->itemText(index);
  MSFSJ->setText(row, col, time);
  session().edit(QStringLiteral("修改上课时间"), [&](SchoolDocument& doc) {
    doc.model.periodTimes[row - 1][col - 1] = time;
    computeEndTimes(doc.model, doc.minutesPerPeriod);
  });
}

void ExportPage::Text3_Change() {
  const QString name = Text3->text();
  session().edit(QStringLiteral("修改学校名称"), [&name](SchoolDocument& doc) {
    doc.schoolName = name;
    doc.model.schoolNameDirty = true;
  }, {.mergeKey = 0x301, .quiet = true});
}

// Each setter here would otherwise notify its handler and turn the display into an edit, so every
// control with a connected signal is blocked while it is set.
void ExportPage::showDocumentSettings(const QString& name, int minutes, const std::array<bool, kOptions>& options,
                                      int term) {
  const QSignalBlocker blockName(Text3);
  const QSignalBlocker blockMinutes(Combo8);
  Text3->setText(name);
  Combo8->setEditText(QString::number(minutes) + QStringLiteral("分钟"));
  for (int i = 0; i < kOptions; ++i) {
    const QSignalBlocker block(Check2[std::size_t(i)]);
    Check2[std::size_t(i)]->setChecked(options[std::size_t(i)]);
  }
  {
    // Blocking the second button is enough, as the first has no connection. Any term other than 1
    // selects the first button.
    const QSignalBlocker blockTerm(Option1[1]);
    Option1[term == 1 ? 1 : 0]->setChecked(true);
  }
  // Check2_Click did not run because its signal was blocked, so the term buttons must be enabled
  // or disabled here.
  Option1[0]->setEnabled(options[0]);
  Option1[1]->setEnabled(options[0]);
}

// Every option is stored in the document, but only options 0 to 3 also mark the export settings
// dirty. Option 0 additionally switches the term buttons; their selection is kept while they are
// disabled.
void ExportPage::Check2_Click(int index) {
  if (index < 0 || index >= kOptions) return;
  const bool on = Check2[std::size_t(index)]->isChecked();
  session().edit(QStringLiteral("修改导出选项"), [&](SchoolDocument& doc) {
    doc.exportOptions[std::size_t(index)] = on;
    if (index <= 3) doc.model.exportSettingsDirty = true;
  }, {.quiet = true});
  if (index == 0) {
    const bool on = Check2[0]->isChecked();
    Option1[0]->setEnabled(on);
    Option1[1]->setEnabled(on);
  }
}

// There are three outcomes: without a folder or any written file, only a warning appears; after a
// partial export, the problems come before the folder's path; after a complete one, the path
// stands alone.
void ExportPage::Command2_Click() {
  ExportRequest request;
  request.schoolName = Text3->text();
  request.term = selectedTerm();
  request.options = {.addTimes = Check2[0]->isChecked(),
                     .master = Check2[1]->isChecked(),
                     .classes = Check2[2]->isChecked(),
                     .teachers = Check2[3]->isChecked(),
                     .subjectInTeacherSheets = Check2[6]->isChecked()};
  request.options.teachingDaysOnly = teachingDaysOnly->isChecked();
  request.templateFolder = host.programFolder();
  request.outputRoot = exportRoot();
  request.now = clock();

  // The export runs in this call and holds up the window until it returns. Override cursors stack,
  // so each set needs its restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ExportResult result = exportTimetables(model(), request);
  QApplication::restoreOverrideCursor();
  if (!result.folderMade || result.written.isEmpty()) {
    dialogs().message(result.problemText(), MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  const QString folder = QDir::toNativeSeparators(QFileInfo(result.folder).absoluteFilePath());
  QString text = QStringLiteral("课程表已导出到以下文件夹：\n%1").arg(folder);
  if (!result.complete()) text = result.problemText() + QStringLiteral("\n\n") + text;
  if (!dialogs().messageWithAction(text, QStringLiteral("打开文件夹"))) return;
  // A desktop without a program that opens folders is said, not passed over.
  if (!dialogs().showFolder(result.folder))
    dialogs().message(QStringLiteral("无法打开文件夹：本机没有能打开文件夹的程序（xdg-open），或它没有打开。"
                                     "请在文件管理器中打开：\n%1")
                          .arg(folder),
                      MessageButtons::Ok, MessageIcon::Warning);
}

// The folder is tested on each call and chosenRoot_ is not cleared when it is missing, so a folder
// that comes back is used again.
QString ExportPage::exportRoot() const {
  return !chosenRoot_.isEmpty() && QFileInfo(chosenRoot_).isDir() ? chosenRoot_ : host.programFolder();
}

// Choosing the program's own folder stores an empty choice, so exports keep following the program
// if it moves. Cancelling changes nothing.
void ExportPage::chooseExportFolder() {
  const std::optional<QString> chosen = chooseFolder ? chooseFolder(exportRoot()) : std::nullopt;
  if (!chosen || chosen->isEmpty()) return;
  // Beside the program again: nothing to remember.
  chosenRoot_ = QFileInfo(*chosen).absoluteFilePath() == QFileInfo(host.programFolder()).absoluteFilePath()
                    ? QString()
                    : QFileInfo(*chosen).absoluteFilePath();
  saveSettings();
  showExportFolder();
}

// An empty folder name turns saving off and leaves the current choices as they are.
void ExportPage::useSettings(const QString& folder) {
  settingsFolder_ = folder;
  if (folder.isEmpty()) return;
  const QSettings settings(QDir(folder).filePath(QStringLiteral("kelvora.ini")), QSettings::IniFormat);
  chosenRoot_ = settings.value(QStringLiteral("export/folder")).toString();
  {
    // Without the block, setting the box would call saveSettings while the settings are still
    // being read.
    const QSignalBlocker block(teachingDaysOnly);
    teachingDaysOnly->setChecked(settings.value(QStringLiteral("export/teachingDaysOnly"), false).toBool());
  }
  showExportFolder();
}

// The keys must match those read in useSettings. QSettings writes pending values at the latest
// when it is destroyed at the end of this function.
void ExportPage::saveSettings() const {
  if (settingsFolder_.isEmpty()) return;
  QSettings settings(QDir(settingsFolder_).filePath(QStringLiteral("kelvora.ini")), QSettings::IniFormat);
  settings.setValue(QStringLiteral("export/folder"), chosenRoot_);
  settings.setValue(QStringLiteral("export/teachingDaysOnly"), teachingDaysOnly->isChecked());
}

// When the chosen folder is gone, the root shown is already the program's folder, and the note
// names the lost one.
void ExportPage::showExportFolder() {
  const QString root = QDir::toNativeSeparators(QDir(exportRoot()).filePath(QStringLiteral("课程表")));
  const QString missing = !chosenRoot_.isEmpty() && !QFileInfo(chosenRoot_).isDir()
                              ? QStringLiteral("（所选文件夹 %1 已不存在）").arg(QDir::toNativeSeparators(chosenRoot_))
                              : QString();
  // Both texts go into one arg call, so a "%2" within a folder name is not taken for a
  // placeholder.
  exportFolder->setText(QStringLiteral("导出位置：%1%2").arg(root, missing));
  exportFolder->setToolTip(root);
}

}  // namespace kelvora
