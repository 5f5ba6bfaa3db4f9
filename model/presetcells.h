#pragma once

#include "schoolmodel.h"

#include <vector>

namespace kelvora {

class DataFiles;

// Writes the preset of one master cell, as the model holds it, through to
// prec.dat and pyrec.dat the way the preset editor does: both files get the
// preset value. Returns false when the write failed.
bool writePresetCell(DataFiles& files, const SchoolModel& model, int classIndex, int slot);

// A master cell: class index and week slot.
struct MasterCell {
  int classIndex = 0;
  int slot = 0;
};
// Writes the presets of every cell; false when any write failed (the others
// are still written).
bool writePresetCells(DataFiles& files, const SchoolModel& model, const std::vector<MasterCell>& cells);

}  // namespace kelvora
