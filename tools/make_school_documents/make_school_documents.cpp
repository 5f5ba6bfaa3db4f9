// Writes the school documents that ship with the sources: the benchmark
// schools, and those of them no timetable fits, into bench/schools/ and the
// sample school into data/. Built and run by hand when the fixture builder, the shipped data files or the document
// format change; a test checks that the files are current.
//   cmake --build build --target make_school_documents
//   build/tools/make_school_documents/make_school_documents .

#include "sampleschools.h"
#include "schooldocument.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace kelvora;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: make_school_documents SOURCE_DIR\n");
    return 2;
  }
  const QDir source(args[1]);
  bool ok = source.mkpath(QStringLiteral("bench/schools"));
  for (const auto size : {test::SchoolSize::S, test::SchoolSize::M, test::SchoolSize::L, test::SchoolSize::XL}) {
    const QString path = source.filePath(QStringLiteral("bench/schools/") + benchmarkSchoolFileName(size));
    ok &= saveSchoolDocument(*benchmarkSchoolDocument(size), path).isEmpty();
  }
  for (const auto size : {test::SchoolSize::S, test::SchoolSize::L, test::SchoolSize::XL}) {
    const QString path = source.filePath(QStringLiteral("bench/schools/") + infeasibleSchoolFileName(size));
    ok &= saveSchoolDocument(*infeasibleSchoolDocument(size), path).isEmpty();
  }
  const auto sample = sampleSchoolDocument(source.filePath(QStringLiteral("data")));
  ok &= sample && saveSchoolDocument(*sample, source.filePath(QStringLiteral("data/") + kSampleSchoolFileName)).isEmpty();
  if (!ok) std::fprintf(stderr, "make_school_documents: not every document was written\n");
  return ok ? 0 : 1;
}
