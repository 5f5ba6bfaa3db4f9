#pragma once

#include "page.h"
#include "periodtimes.h"

#include <QDateTime>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelvora {

class FlexGrid;

// The export page: school name, minutes per period, the period start times of
// both terms with their end times, the term choice and the export options.
class ExportPage : public Page {
  Q_OBJECT
 public:
  ExportPage(PageHost& host, QWidget* parent);

  // The export options in the order of their boxes: 0 加上时间, 1 总课表,
  // 2 班级课表, 3 教师课表, 4 and 5 whether 小学 and 初中 take part (hidden
  // mirrors of the overview), 6 教师课表中显示科目.
  static constexpr int kOptions = 7;
  // A school document's name, minutes, options and term, shown as they are
  // stored: nothing becomes pending.
  void showDocumentSettings(const QString& name, int minutes, const std::array<bool, kOptions>& options, int term);

  // Start-up pieces, in the order the window calls them.
  void showVersion();
  // The period start times as the school holds them.
  void loadPeriodTimes();
  void writeFixedTexts();
  void fillMinutesList();
  void fillTimeList();

  // The number at the start of Combo8's text, 0 when it does not start with one.
  int minutesPerPeriod() const;
  // Index of the selected term: 0 spring, 1 autumn.
  int selectedTerm() const;

  // Handlers.
  void Combo8_Change();
  void MSFSJ_Click();
  void Combo9_Click();
  void Text3_Change();
  void Check2_Click(int index);
  // "导出课表": the three workbooks into a new dated folder under the export
  // folder; then one message with the folder's full path (and anything not
  // written) and a 打开文件夹 button.
  void Command2_Click();
  // "导出到…": chooses the folder the dated export folders go into.
  void chooseExportFolder();

  // The export folder and 只列上课的日子 are kept in `folder`'s kelvora.ini
  // from now on, and read from it now.
  void useSettings(const QString& folder);
  // Where exports go: the folder chosen with 导出到… while it is there,
  // beside the program otherwise.
  QString exportRoot() const;

  // The clock the export reads its folder name and date from.
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  // The folder chooser of 导出到…, starting in the given folder; nullopt when cancelled.
  std::function<std::optional<QString>(const QString&)> chooseFolder;

 private:
  void placeControls();

  FlexGrid* MSFSJ;
  QComboBox* Combo8;   // minutes per period, editable
  QComboBox* Combo9;   // time picker over an MSFSJ cell
  QLabel* Label2;      // version text
  QLineEdit* Text3;    // school name
  std::array<QRadioButton*, 2> Option1{};
  std::array<QCheckBox*, 7> Check2{};
  QPushButton* Command2;  // "导出课表"
  QPushButton* exportTo;  // "导出到…"
  QLabel* exportFolder;   // where exports go
  QCheckBox* teachingDaysOnly;  // "只列上课的日子"
  QString settingsFolder_;
  QString chosenRoot_;  // from 导出到…, empty for beside the program

  void showExportFolder();
  void saveSettings() const;
};

}  // namespace kelvora
