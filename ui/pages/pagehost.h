#pragma once

#include <QString>

namespace kelvora {

class Dialogs;
class SchoolSession;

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

// What a page may ask of the window it lives in: the school's session (every
// edit goes through it), the dialogs, and word to the other pages, all in the
// model's terms. Pages never see each other's controls; the window passes the
// word on, and shows every page anew after an edit that was not quiet.
class PageHost {
 public:
  virtual ~PageHost() = default;

  virtual SchoolSession& session() = 0;
  virtual Dialogs& dialogs() = 0;
  // The folder of the program, its data files and templates.
  virtual const QString& programFolder() const = 0;

  // The teachers' names changed by a quiet edit of the teacher page.
  virtual void teachersRenamed() = 0;
  // The class list was shown anew: the master grid takes its class rows.
  virtual void classListShown() = 0;
};

}  // namespace kelvora
