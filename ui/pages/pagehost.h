#pragma once

#include <QString>

namespace kelvora {

struct SchoolModel;
class DataFiles;
class Dialogs;

// The ten buttons down the left of the main window, by what they do; the
// value is the button's index in Command1.
enum class PageButton : int {
  Overview = 0,    // 学校概况
  ClassPlan = 1,   // 设定排课方案
  Teachers = 2,    // 分配任教科目
  Rules = 3,       // 排课规则
  Curriculum = 4,  // 课标
  Master = 5,      // 总课表预设
  Schedule = 6,    // 电脑排课
  Exit = 7,        // 退出
  Stop = 8,        // 停止排课
  Export = 9,      // 导出课程表
};

// What a page may ask of the window it lives in: the school, its files and
// the dialogs, and word to the other pages, all in the model's terms. Pages
// never see each other's controls; the window passes the word on.
class PageHost {
 public:
  virtual ~PageHost() = default;

  virtual SchoolModel& model() = 0;
  virtual DataFiles& dataFiles() = 0;
  virtual Dialogs& dialogs() = 0;
  // The folder of the program, its data files and templates.
  virtual const QString& programFolder() const = 0;

  // A curriculum scheme got a new name; the teachers' names changed.
  virtual void curriculumSchemeRenamed(int scheme) = 0;
  virtual void teachersRenamed() = 0;
  // The class list was shown anew: the master grid takes its class rows.
  virtual void classListShown() = 0;
  // The teacher page's assignment list follows the class plan.
  virtual void refreshAssignmentList() = 0;
  // A division was switched on or off on the overview page.
  virtual void divisionParticipationChanged(int division, bool takesPart) = 0;
  // The subject groups' meetings or the venue limits changed.
  virtual void timeLimitsChanged() = 0;
};

}  // namespace kelvora
