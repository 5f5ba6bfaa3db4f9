#pragma once

#include "schoolfixtures.h"

#include <QString>

#include <memory>

namespace kelvora {

struct SchoolDocument;

// The school documents that ship with the sources, built the same way every
// time: the benchmark schools of the fixture builder (bench/schools/) and the
// sample school (data/sample.kelvora).

// Benchmark school S, M, L or XL as a document without a timetable.
std::unique_ptr<SchoolDocument> benchmarkSchoolDocument(test::SchoolSize size);
QString benchmarkSchoolFileName(test::SchoolSize size);  // "S.kelvora", ...
// The benchmark school of that size that no timetable fits (infeasibleSchool).
std::unique_ptr<SchoolDocument> infeasibleSchoolDocument(test::SchoolSize size);
QString infeasibleSchoolFileName(test::SchoolSize size);  // "S-infeasible.kelvora", ...

// The shipped school of `dataFolder` (its data files are only read) as start-up
// leaves it, staffed: named teachers, each class's 语文 teacher its head
// teacher and holding its 班会, every teaching unit assigned. The loads stay
// inside what the checks before a run accept without a question.
// nullptr when the folder's data files cannot be read.
std::unique_ptr<SchoolDocument> sampleSchoolDocument(const QString& dataFolder);
inline const QString kSampleSchoolFileName = QStringLiteral("sample.kelvora");

}  // namespace kelvora
