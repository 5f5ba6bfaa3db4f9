#pragma once

#include "schoolmodel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvora {

// The teaching assignment as the model holds it: assignment[s][c].
using AssignmentTable = std::array<std::array<std::uint8_t, kClassRows>, kSubjects>;

// An allocation file (".mkl"): the whole teaching assignment, 13,312 bytes,
// byte 32c + s the teacher of subject s in class c, no header.
class AllocationFile {
 public:
  static constexpr qint64 kSize = qint64(kClassRows) * kSubjects;

  // The table in the file; positions past the end of a short file read as no
  // teacher, bytes past 13,312 are ignored. nullopt when the file does not
  // exist or cannot be read, with "文件错误" in `error`.
  static std::optional<AssignmentTable> read(const QString& path, QString* error = nullptr);
  // Writes exactly the 13,312 bytes. The file is replaced only once the new
  // bytes are completely on disk, so a failed save leaves the old file as it
  // was. False (and the reason in `error`) when it could not be written.
  static bool write(const QString& path, const AssignmentTable& table, QString* error = nullptr);

  // The distinct teacher numbers of a table in the order they first appear
  // in the file (class by class, subjects within a class), 0 included.
  static std::vector<int> teachersInFileOrder(const AssignmentTable& table);
};

}  // namespace kelvora
