/*
 * Copies presets from the model to the data files, one master cell at a time, and reports whether
 * the writes succeeded.
 */
#include "presetcells.h"

#include "datafiles.h"

namespace kelvora {

bool writePresetCell(DataFiles& files, const SchoolModel& model, int classIndex, int slot) {
  // Guards the array access below; a cell out of range counts as a failed write.
  if (classIndex < 0 || classIndex >= kClassRows || slot < 0 || slot >= kWeekSlots) return false;
  const std::uint8_t preset = model.slotPreset[slot][classIndex];
  return files.writeMasterCell(classIndex, slot, preset, preset);
}

bool writePresetCells(DataFiles& files, const SchoolModel& model, const std::vector<MasterCell>& cells) {
  bool ok = true;
  // The call stands before "&& ok" so that an earlier failure does not skip it.
  for (const MasterCell& cell : cells) ok = writePresetCell(files, model, cell.classIndex, cell.slot) && ok;
  return ok;
}

}  // namespace kelvora
