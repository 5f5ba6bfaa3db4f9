#pragma once

#include "schoolmodel.h"

#include <QString>

#include <array>
#include <memory>

namespace kelvora {

class DataFiles;
struct SchoolDocument;

// The school as Kelvora's start-up leaves it: the persistent half read from
// the data files (`files` open), two classes per grade of each division that
// takes part, 255 teachers 教师1..教师255 without subjects, no assignment.
// A missing mm.dat leaves the school-name box's own text.
std::unique_ptr<SchoolDocument> schoolFromDataFiles(const DataFiles& files);

}  // namespace kelvora
