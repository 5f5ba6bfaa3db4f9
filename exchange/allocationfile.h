#pragma once

#include "schoolmodel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kelvora {

// The teaching assignment as the model holds it: assignment[s][c].
using AssignmentTable = std::array<std::array<std::uint8_t, kClassRows>, kSubjects>;

// An allocation file (".mkl"): the whole teaching assignment, 13,312 bytes,
// byte 32c + s the teacher of subject s in class c, no header.
class AllocationFile {
 public:
  static constexpr qint64 kSize = qint64(kClassRows) * kSubjects;

  // The table in the file; positions past the end of a short file read as no
  // teacher. nullopt when the file does not exist or cannot be read, with
  // "文件错误" in `error`.
  static std::optional<AssignmentTable> read(const QString& path, QString* error = nullptr);
  // Writes the 13,312 bytes over the start of the file, creating it when it
  // is missing; bytes past them in a longer file stay as they are.
  static bool write(const QString& path, const AssignmentTable& table);
};

}  // namespace kelvora
