#pragma once

#include "schoolmodel.h"

namespace kelvora {

class DataFiles;

// Writes the preset of one master cell, as the model holds it, through to
// prec.dat and pyrec.dat the way the preset editor does: both files get the
// preset value. Returns false when the write failed.
bool writePresetCell(DataFiles& files, const SchoolModel& model, int classIndex, int slot);

}  // namespace kelvora
