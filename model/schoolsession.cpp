/*
 * Applies changes to an open school, mirrors them into the data files and records them for undo.
 * An edit copies the document, runs the change on the live one and builds a SchoolStep, which
 * compares the two through the fields() table and keeps copies of what differs. writeThrough()
 * then sends differing persistent values to the files, and push() appends the step or merges it
 * into the last. Undo and redo put stored values back and write the files the same way. done_
 * counts the applied steps and cleanAt_ is the count at the last save, so code that drops steps
 * must adjust both.
 */
#include "schoolsession.h"

#include "datafiles.h"
#include "presetcells.h"

#include <algorithm>

namespace kelvora {

namespace {

// Splits a pointer to member into its class and its value type, so field() can work out both from
// the pointer alone.
template <typename M>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
  using Class = C;
  using Type = T;
};

// The class in the pointer's type decides where to look: a SchoolModel member is reached through
// d.model, other members on the document itself.
template <auto M>
auto& member(SchoolDocument& d) {
  if constexpr (std::is_same_v<typename MemberOf<decltype(M)>::Class, SchoolModel>) return d.model.*M;
  else return d.*M;
}

// The const_cast only lets both overloads share one lookup; the result is const again, so nothing
// is written through it.
template <auto M>
const auto& member(const SchoolDocument& d) {
  return member<M>(const_cast<SchoolDocument&>(d));
}

// One field of a school as the history keeps it: compared, copied and put
// back whole.
struct Field {
  unsigned part;
  // same() compares two live documents without copying, while equal() compares two values already
  // held by the history.
  bool (*same)(const SchoolDocument&, const SchoolDocument&);
  bool (*equal)(const void*, const void*);
  std::shared_ptr<const void> (*copy)(const SchoolDocument&);
  void (*restore)(SchoolDocument&, const void*);
};

// M is a template argument, so the lambdas capture nothing and convert to plain function pointers.
// The void pointers passed to equal and restore must point to a T, which holds as long as a value
// goes back to the Field that copied it.
template <auto M>
Field field(unsigned part) {
  using T = typename MemberOf<decltype(M)>::Type;
  return Field{
      part,
      [](const SchoolDocument& a, const SchoolDocument& b) { return member<M>(a) == member<M>(b); },
      [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); },
      [](const SchoolDocument& d) -> std::shared_ptr<const void> { return std::make_shared<const T>(member<M>(d)); },
      [](SchoolDocument& d, const void* value) { member<M>(d) = *static_cast<const T*>(value); },
  };
}

// Every field an edit can change. The grade name table and the end times
// (worked out from the start times and the minutes) follow with their own.
const std::vector<Field>& fields() {
  // A step stores positions in this table, and undo looks them up again. A document member that is
  // not listed is invisible to SchoolStep: an edit that touches only such a member reports 0 and
  // records nothing.
  static const std::vector<Field> all = {
      field<&SchoolModel::divisionSettings>(PartDivisions),
      field<&SchoolModel::ruleFlags>(PartRules),
      field<&SchoolModel::curriculumSchemes>(PartCurriculum),
      field<&SchoolModel::slotSubject>(PartMaster),
      field<&SchoolModel::slotPreset>(PartMaster),
      field<&SchoolModel::slotTeacher>(PartMaster),
      field<&SchoolDocument::hasTimetable>(PartMaster),
      field<&SchoolModel::periodTimes>(PartPeriodTimes),
      field<&SchoolModel::classCounts>(PartClasses),
      field<&SchoolModel::classCount>(PartClasses),
      field<&SchoolModel::classInfo>(PartClasses),
      field<&SchoolModel::teachers>(PartTeachers),
      field<&SchoolModel::teacherCount>(PartTeachers),
      field<&SchoolModel::assignment>(PartAssignment),
      field<&SchoolModel::activities>(PartLimits),
      field<&SchoolModel::venueLimits>(PartLimits),
      field<&SchoolModel::consecutiveAcrossNoon>(PartLimits),
      field<&SchoolDocument::schoolName>(PartSettings),
      field<&SchoolDocument::minutesPerPeriod>(PartSettings),
      field<&SchoolDocument::exportOptions>(PartSettings),
      field<&SchoolDocument::term>(PartSettings),
      field<&SchoolModel::exportSettingsDirty>(PartPageState),
      field<&SchoolModel::schoolNameDirty>(PartPageState),
      field<&SchoolModel::timetableEdited>(PartPageState),
      field<&SchoolModel::subjectNames>(PartSubjects),
  };
  return all;
}

std::uint8_t presetSubject(std::uint8_t preset) { return preset == kPresetNotTaught ? 0 : preset; }

// More preset cells than this in one edit rewrite both master files whole.
constexpr int kCellsBeforeWholeMaster = 64;

}  // namespace

// The field is an index into fields(), and the two values are owned copies that stay valid however
// the document changes later.
struct SchoolStep::Delta {
  int field = 0;
  std::shared_ptr<const void> before;
  std::shared_ptr<const void> after;
};

// Fields that compare equal are skipped before anything is copied, so a small edit does not store
// the whole school.
SchoolStep::SchoolStep(QString name, int mergeKey, const SchoolDocument& before, const SchoolDocument& after)
    : name_(std::move(name)), mergeKey_(mergeKey) {
  const auto& all = fields();
  for (int i = 0; i < int(all.size()); ++i) {
    if (all[std::size_t(i)].same(before, after)) continue;
    deltas_.push_back({i, all[std::size_t(i)].copy(before), all[std::size_t(i)].copy(after)});
    parts_ |= all[std::size_t(i)].part;
  }
}

// The destructor and the moves are defined here because the vector of deltas needs the complete
// Delta, which the header only declares.
SchoolStep::~SchoolStep() = default;
SchoolStep::SchoolStep(SchoolStep&&) noexcept = default;
SchoolStep& SchoolStep::operator=(SchoolStep&&) noexcept = default;

void SchoolStep::undo(SchoolDocument& document) const {
  for (auto it = deltas_.rbegin(); it != deltas_.rend(); ++it)
    fields()[std::size_t(it->field)].restore(document, it->before.get());
}

void SchoolStep::redo(SchoolDocument& document) const {
  for (const Delta& d : deltas_) fields()[std::size_t(d.field)].restore(document, d.after.get());
}

// The argument `after` must be the document as the later step left it. A field in both steps keeps
// this step's old value and takes the new one from `after`. A field only in the later step moves
// over whole, since its old value also held before this step.
void SchoolStep::absorb(SchoolStep&& later, const SchoolDocument& after) {
  const auto& all = fields();
  for (Delta& d : later.deltas_) {
    const auto mine = std::find_if(deltas_.begin(), deltas_.end(), [&d](const Delta& x) { return x.field == d.field; });
    if (mine == deltas_.end()) deltas_.push_back(std::move(d));
    else mine->after = all[std::size_t(d.field)].copy(after);
  }
  // A value brought back to where it was is no change.
  std::erase_if(deltas_, [&all](const Delta& d) { return all[std::size_t(d.field)].equal(d.before.get(), d.after.get()); });
  // Fields taken over were appended at the end; sorting brings the list back to table order.
  std::sort(deltas_.begin(), deltas_.end(), [](const Delta& a, const Delta& b) { return a.field < b.field; });
  // The mask is rebuilt, not just extended, because a part whose last delta was erased must lose
  // its bit.
  parts_ = 0;
  for (const Delta& d : deltas_) parts_ |= all[std::size_t(d.field)].part;
}

struct SchoolSession::Group {
  QString name;
  SchoolDocument before;
};

SchoolSession::SchoolSession(std::unique_ptr<DataFiles> files, QObject* parent)
    : QObject(parent), files_(std::move(files)) {}

SchoolSession::~SchoolSession() = default;

// The document is replaced and the signals are sent even when writing fails; the error is only
// returned. An open group is dropped, and revision_ goes on counting, so a number seen before the
// load does not come back.
QString SchoolSession::load(const SchoolDocument& document, bool writeFiles) {
  document_ = document;
  steps_.clear();
  done_ = cleanAt_ = 0;
  mayMerge_ = false;
  group_.reset();
  ++revision_;
  savedTimetable_ = TimetableBaseline::of(document_.model, QStringLiteral("打开或上次保存时的课表"));
  runTimetable_.reset();
  const QString error = writeFiles && files_ ? writePersistentHalf(document_, *files_) : QString();
  emit changed(kAllSchoolParts);
  emit historyChanged();
  return error;
}

unsigned SchoolSession::edit(const QString& name, const std::function<void(SchoolDocument&)>& change) {
  return edit(name, change, EditOptions{});
}

unsigned SchoolSession::edit(const QString& name, const std::function<void(SchoolDocument&)>& change,
                             EditOptions options) {
  // The full copy serves twice: to find what changed and to tell writeThrough() which bytes
  // differ.
  const SchoolDocument before = document_;
  change(document_);
  SchoolStep step(name, options.mergeKey, before, document_);
  const unsigned parts = step.parts();
  if (parts == 0) return 0;
  writeThrough(before);
  // A change to the pages' pending state alone still signals but adds no step and leaves revision_
  // as it was. Inside a group the files are already written here, while the step waits for
  // endGroup().
  if (step.isEdit()) {
    ++revision_;
    if (!group_) push(std::move(step));
  }
  if (!options.quiet) emit changed(parts);
  emit historyChanged();
  return parts;
}

// Merging needs the last step to be applied with nothing left to redo, and an equal non-zero key.
// It is also refused when the last step is the saved state, because absorbing into it would change
// what cleanAt_ stands for.
void SchoolSession::push(SchoolStep step) {
  if (mayMerge_ && step.mergeKey() != 0 && done_ > 0 && done_ == int(steps_.size()) &&
      steps_.back().mergeKey() == step.mergeKey() && cleanAt_ != done_) {
    steps_.back().absorb(std::move(step), document_);
    // Typing a name back to what it was leaves no step behind.
    if (steps_.back().parts() == 0) {
      // With a save at 3, typing makes done_ 4 and typing the old name again brings it back to 3,
      // so the school counts as saved. Merging stops here so that the next edit cannot run into an
      // older step.
      steps_.pop_back();
      --done_;
      mayMerge_ = false;
    }
    return;
  }
  // A new edit discards the steps that could be redone. If the save lay among them, say cleanAt_ 5
  // with done_ 3, no remaining position matches it and it becomes -1.
  steps_.erase(steps_.begin() + done_, steps_.end());
  if (cleanAt_ > done_) cleanAt_ = -1;
  steps_.push_back(std::move(step));
  ++done_;
  mayMerge_ = true;
  if (int(steps_.size()) > kMaxSteps) {
    // Dropping the oldest step shifts every position down by one. A save at 0, before that step,
    // can no longer be reached and becomes -1.
    steps_.erase(steps_.begin());
    --done_;
    cleanAt_ = cleanAt_ > 0 ? cleanAt_ - 1 : -1;
  }
}

// Groups do not nest: a begin inside an open group is ignored, and the first endGroup() closes it.
void SchoolSession::beginGroup(const QString& name) {
  if (group_) return;
  group_ = std::make_unique<Group>(Group{name, document_});
}

unsigned SchoolSession::endGroup() {
  if (!group_) return 0;
  const std::unique_ptr<Group> group = std::move(group_);
  SchoolStep step(group->name, 0, group->before, document_);
  const unsigned parts = step.parts();
  if (step.isEdit()) {
    // Merging is switched off on both sides, so the group's step neither joins the one before it
    // nor takes in the next edit.
    mayMerge_ = false;
    push(std::move(step));
    mayMerge_ = false;
  }
  emit historyChanged();
  return parts;
}

QString SchoolSession::undoText() const { return canUndo() ? steps_[std::size_t(done_ - 1)].name() : QString(); }

QString SchoolSession::redoText() const { return canRedo() ? steps_[std::size_t(done_)].name() : QString(); }

bool SchoolSession::undo() { return step(true); }

bool SchoolSession::redo() { return step(false); }

bool SchoolSession::step(bool back) {
  if (back ? !canUndo() : !canRedo()) return false;
  const SchoolDocument before = document_;
  // Going back lowers done_ first, going forward raises it after: from 3, undo uses steps_[2] and
  // leaves 2, and redo then uses steps_[2] again and leaves 3.
  const SchoolStep& step = steps_[std::size_t(back ? --done_ : done_++)];
  if (back) step.undo(document_);
  else step.redo(document_);
  writeThrough(before);
  ++revision_;
  mayMerge_ = false;
  emit changed(step.parts());
  emit historyChanged();
  return true;
}

void SchoolSession::markRunTimetable() {
  if (document_.hasTimetable) runTimetable_ = TimetableBaseline::of(document_.model, QStringLiteral("本次电脑排课后的课表"));
}

void SchoolSession::markSaved() {
  savedTimetable_ = TimetableBaseline::of(document_.model, QStringLiteral("打开或上次保存时的课表"));
  cleanAt_ = done_;
  // The next edit has to start its own step, even with the same merge key, so undo can stop at the
  // saved state.
  mayMerge_ = false;
  emit historyChanged();
}

void SchoolSession::markUnsaved() {
  // done_ is never negative, so -1 cannot match it and isModified() stays true through undo and
  // redo.
  cleanAt_ = -1;
  emit historyChanged();
}

void SchoolSession::writeThrough(const SchoolDocument& before) {
  if (files_) writePersistentChanges(*files_, before.model, document_.model);
}

void writePersistentChanges(DataFiles& files, const SchoolModel& a, const SchoolModel& b) {
  if (a.divisionSettings != b.divisionSettings)
    for (int d = 0; d < kDivisions; ++d)
      for (int k = 0; k < 4; ++k)
        if (a.divisionSettings[d].byte(k) != b.divisionSettings[d].byte(k))
          files.writeDivisionSetting(d, k, b.divisionSettings[d].byte(k));
  if (a.ruleFlags != b.ruleFlags)
    for (int r = 0; r < kRuleSchemes; ++r)
      for (int k = 0; k < kRuleKinds; ++k)
        for (int s = 0; s < kListedSubjects; ++s)
          if (a.ruleFlags[r][k][s] != b.ruleFlags[r][k][s]) files.writeRuleFlag(r, k, s, b.ruleFlags[r][k][s]);
  for (int i = 0; i < kCurriculumSchemes; ++i)
    if (a.curriculumSchemes[i] != b.curriculumSchemes[i]) files.writeSchemeRecord(i, b.curriculumSchemes[i]);
  // Only the start times are stored; the end times further down in periodTimes are derived from
  // them.
  for (int r = 0; r < kTerms; ++r)
    for (int p = 0; p < kPeriodsPerDay; ++p)
      if (a.periodTimes[r][p] != b.periodTimes[r][p]) files.writeTime(r, p, b.periodTimes[r][p]);
  if (a.subjectNames != b.subjectNames) files.writeSubjectNames(b);
  // This return ends the function, so anything compared after it would be skipped whenever the
  // presets agree. A changed slotSubject alone writes nothing.
  if (a.slotPreset == b.slotPreset) return;
  std::vector<MasterCell> cells;
  for (int t = 0; t < kWeekSlots; ++t)
    for (int c = 0; c < kClassRows; ++c)
      if (a.slotPreset[t][c] != b.slotPreset[t][c]) cells.push_back({c, t});
  // Exactly 64 changed cells are still written one by one; 65 rewrite the whole master.
  if (int(cells.size()) > kCellsBeforeWholeMaster) {
    files.writeMaster(b);
    return;
  }
  for (const MasterCell& cell : cells) {
    const std::uint8_t preset = b.slotPreset[cell.slot][cell.classIndex];
    files.writeMasterCell(cell.classIndex, cell.slot, presetSubject(preset), preset);
  }
}

}  // namespace kelvora
