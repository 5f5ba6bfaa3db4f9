/*
 * Rebuilds the benchmark, infeasible and sample schools in memory and compares their JSON byte for
 * byte with the copies in the source tree. A change to the builders or to the JSON writer
 * therefore fails here until the files are regenerated. Two of the files are then loaded, which
 * checks the reader against the same bytes.
 */
#include "sampleschools.h"
#include "schooldocument.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// A file that cannot be opened reads as empty, so it fails the comparison and prints the
// regenerate hint.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* const kRegenerate =
    "the shipped school documents are out of date; regenerate them with\n"
    "  cmake --build build --target make_school_documents && build/tools/make_school_documents/make_school_documents .";

TEST(ShippedSchoolDocuments, AreCurrent) {
  const QString source = QStringLiteral(KELVORA_SOURCE_DIR);
  for (const SchoolSize size : {SchoolSize::S, SchoolSize::M, SchoolSize::L, SchoolSize::XL}) {
    const QString path = source + QStringLiteral("/bench/schools/") + benchmarkSchoolFileName(size);
    // EXPECT_TRUE on the comparison keeps both whole documents out of the failure output.
    EXPECT_TRUE(fileBytes(path) == schoolDocumentJson(*benchmarkSchoolDocument(size)))
        << path.toStdString() << ": " << kRegenerate;
  }
  for (const SchoolSize size : {SchoolSize::S, SchoolSize::L, SchoolSize::XL}) {
    const QString path = source + QStringLiteral("/bench/schools/") + infeasibleSchoolFileName(size);
    EXPECT_TRUE(fileBytes(path) == schoolDocumentJson(*infeasibleSchoolDocument(size)))
        << path.toStdString() << ": " << kRegenerate;
  }
  const auto sample = sampleSchoolDocument(source + QStringLiteral("/data"));
  // The sample is dereferenced below, so the test stops if it could not be built.
  ASSERT_TRUE(sample);
  const QString path = source + QStringLiteral("/data/") + kSampleSchoolFileName;
  EXPECT_TRUE(fileBytes(path) == schoolDocumentJson(*sample)) << path.toStdString() << ": " << kRegenerate;

  // And they open: a file the program writes is a file it reads.
  for (const char* name : {"/bench/schools/XL.kelvora", "/data/sample.kelvora"}) {
    const SchoolDocumentResult opened = loadSchoolDocument(source + QString::fromLatin1(name));
    EXPECT_TRUE(opened.document) << name << ": " << opened.error.toStdString();
  }
}

}  // namespace
