#pragma once

#include "datafiles.h"
#include "schooldocument.h"
#include "timetablechanges.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvora {


// The parts of a school an edit can reach; an edit reports the parts it
// changed, so a view shows only what moved.
enum SchoolPart : unsigned {
  PartDivisions = 1u << 0,    // divisionSettings (学校概况)
  PartRules = 1u << 1,        // ruleFlags (排课规则)
  PartCurriculum = 1u << 2,   // curriculumSchemes (课标)
  PartMaster = 1u << 3,       // the timetable: slotSubject, slotTeacher, slotPreset, hasTimetable
  PartPeriodTimes = 1u << 4,  // periodTimes
  PartClasses = 1u << 5,      // classCounts, the class list and its schemes and head teachers
  PartTeachers = 1u << 6,     // names, specialties, unavailable slots
  PartAssignment = 1u << 7,   // who teaches what
  PartLimits = 1u << 8,       // subject-group meetings and venue limits
  PartSettings = 1u << 9,     // school name, minutes, export options, term
  PartPageState = 1u << 10,   // what the pages keep pending; never an edit on its own
  PartSubjects = 1u << 11,    // the subjects' names
};
inline constexpr unsigned kAllSchoolParts = (1u << 12) - 1;

// One step of the history: what one edit changed, before and after, field by
// field; only the fields that changed are kept.
class SchoolStep {
 public:
  struct Delta;
  SchoolStep(QString name, int mergeKey, const SchoolDocument& before, const SchoolDocument& after);
  ~SchoolStep();
  SchoolStep(SchoolStep&&) noexcept;
  SchoolStep& operator=(SchoolStep&&) noexcept;

  const QString& name() const { return name_; }
  int mergeKey() const { return mergeKey_; }
  // The parts the step changes; 0 when it changes nothing.
  unsigned parts() const { return parts_; }
  // Whether the step changes anything but the pages' pending state.
  bool isEdit() const { return (parts_ & ~unsigned(PartPageState)) != 0; }
  void undo(SchoolDocument& document) const;
  void redo(SchoolDocument& document) const;
  // Takes the later step into this one: this one's before, the later one's after.
  void absorb(SchoolStep&& later, const SchoolDocument& after);

 private:
  QString name_;
  int mergeKey_ = 0;
  unsigned parts_ = 0;
  std::vector<Delta> deltas_;
};

// The one owner of an open school: the school document (model, name, term,
// export options, whether it holds a run's timetable), the data files that
// mirror its persistent half, and the history of its edits. Every change goes
// through edit(): the change is applied to the document, the persistent
// bytes it touched are written to the data files at once (the same bytes the
// pages always wrote), one undo step is recorded and changed() tells the
// views. Undo and redo write the files back the same way. GUI-free, so the
// window, the timetable window, imports and the command line share it.
class SchoolSession : public QObject {
  Q_OBJECT
 public:
  // `files` may be null: the school then lives in memory and documents only.
  explicit SchoolSession(std::unique_ptr<DataFiles> files = nullptr, QObject* parent = nullptr);
  ~SchoolSession() override;

  const SchoolDocument& school() const { return document_; }
  const SchoolModel& model() const { return document_.model; }
  DataFiles* files() const { return files_.get(); }

  // Replaces the whole school (start-up, a document opened, a recovery): the
  // history starts anew and the school counts as saved. With `writeFiles`,
  // the persistent half is mirrored into the data files; returns the message
  // about files that could not be written, empty on success.
  QString load(const SchoolDocument& document, bool writeFiles);

  struct EditOptions {
    // Consecutive edits with the same non-zero key (typing a name, dragging a
    // scroll bar) make one step.
    int mergeKey = 0;
    // The caller shows the change itself: changed() is not emitted.
    bool quiet = false;
  };
  // Applies `change` to the document as one step named `name`. Returns the
  // parts that changed; 0 when nothing did (no step, nothing written).
  unsigned edit(const QString& name, const std::function<void(SchoolDocument&)>& change);
  unsigned edit(const QString& name, const std::function<void(SchoolDocument&)>& change, EditOptions options);

  // Edits between begin and end make one step named `name` (a run, a batch).
  void beginGroup(const QString& name);
  // Returns the parts the group changed.
  unsigned endGroup();
  bool inGroup() const { return group_ != nullptr; }
  // The next edit starts a step of its own, whatever its merge key.
  void endMerge() { mayMerge_ = false; }

  bool canUndo() const { return done_ > 0 && !inGroup(); }
  bool canRedo() const { return done_ < int(steps_.size()) && !inGroup(); }
  QString undoText() const;
  QString redoText() const;
  bool undo();
  bool redo();

  // Any edit since the school was opened or saved (undoing back to that
  // point makes it saved again).
  bool isModified() const { return done_ != cleanAt_; }
  void markSaved();
  // The school counts as unsaved until it is saved (a recovered school).
  void markUnsaved();
  // The timetable as the school was opened or last saved, and as the last
  // run in this session left it (none before a run): what a change notice
  // compares the week with.
  const TimetableBaseline& savedTimetable() const { return savedTimetable_; }
  const std::optional<TimetableBaseline>& runTimetable() const { return runTimetable_; }
  // A run (or its 继续尝试) has ended with the timetable it reached.
  void markRunTimetable();

  // Grows with every edit, undo and redo: what a recovery copy compares.
  quint64 revision() const { return revision_; }

  // The most steps kept; older ones are forgotten.
  static constexpr int kMaxSteps = 200;

 signals:
  // After an edit that was not quiet, an undo, a redo or a load.
  void changed(unsigned parts);
  // The history or the saved state moved (menus, the title's "*").
  void historyChanged();

 private:
  // Undo (back) or redo of one step.
  bool step(bool back);
  void writeThrough(const SchoolDocument& before);
  void push(SchoolStep step);

  SchoolDocument document_;
  std::unique_ptr<DataFiles> files_;
  std::vector<SchoolStep> steps_;
  int done_ = 0;
  int cleanAt_ = 0;  // -1: no state of the history is the saved one
  bool mayMerge_ = false;
  quint64 revision_ = 0;
  TimetableBaseline savedTimetable_;
  std::optional<TimetableBaseline> runTimetable_;
  struct Group;
  std::unique_ptr<Group> group_;
};

// Writes what differs between two schools' persistent halves into the data
// files the way the pages write a single edit: a division byte, a rule flag,
// a curriculum record, a period time, a master cell's preset (prec.dat gets
// the preset's subject, never a run's lesson; many cells at once rewrite both
// files whole).
void writePersistentChanges(DataFiles& files, const SchoolModel& before, const SchoolModel& after);

}  // namespace kelvora
