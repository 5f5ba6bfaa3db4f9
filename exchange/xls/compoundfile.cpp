// libgsf (through GIO) names a struct member "signals", which Qt defines
// as a macro: it has to come first.
#include <gsf/gsf.h>

#include "compoundfile.h"

#include "cfblayout.h"
#include "gsfref.h"

#include <mutex>

namespace kelvora {

namespace {

// Links libgsf's view of a child to its checked entry. The parent's id is part of the key because
// different storages may use the same name; if a name occurs twice in one storage, the first entry
// counts.
const CfbLayout::Entry* layoutChild(const CfbLayout& layout, int parent, const QString& name) {
  for (const CfbLayout::Entry& entry : layout.entries())
    if (entry.parent == parent && entry.name == name) return &entry;
  return nullptr;
}

// Copies the children of one storage. Streams whose chains failed the layout
// check are left out (libgsf is never asked to walk them); only the workbook
// stream is essential and the caller checks that it arrived.
bool readStorage(GsfInfile* storage, int layoutId, const CfbLayout& layout, std::vector<CfbEntry>& out) {
  const int count = gsf_infile_num_children(storage);
  for (int i = 0; i < count; ++i) {
    const char* rawName = gsf_infile_name_by_index(storage, i);
    if (!rawName) continue;
    const QString name = QString::fromUtf8(rawName);
    const CfbLayout::Entry* entry = layoutChild(layout, layoutId, name);
    // This must come before the child is opened. Storages get past chainOk because checkStreams
    // sets it for them.
    if (!entry || !entry->chainOk) continue;
    GsfRef<GsfInput> child(gsf_infile_child_by_index(storage, i));
    if (!child) continue;
    CfbEntry copy;
    copy.name = name;
    if (entry->type == 1) {
      copy.storage = true;
      // The 16 bytes must exist before the call, as libgsf writes into this buffer.
      copy.classId = QByteArray(16, '\0');
      gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()),
                                    reinterpret_cast<guint8*>(copy.classId.data()));
      // The entry's id becomes the parent for the next level. The depth is bounded, since parse
      // accepts a limited number of entries and refuses cycles.
      if (!readStorage(GSF_INFILE(child.get()), entry->id, layout, copy.children)) return false;
    } else {
      const gsf_off_t size = gsf_input_size(child.get());
      // A size other than the one in the directory means the layout check was made for different
      // data, so the stream is left out. As checked stream sizes don't exceed the file's, this
      // also bounds the allocation.
      if (size < 0 || static_cast<std::uint64_t>(size) != entry->size) continue;
      copy.data.resize(static_cast<qsizetype>(size));
      // An empty stream is kept without a read; a failed read skips the push_back below and drops
      // the stream.
      if (size > 0 && !gsf_input_read(child.get(), static_cast<size_t>(size),
                                      reinterpret_cast<guint8*>(copy.data.data())))
        continue;
    }
    out.push_back(std::move(copy));
  }
  return true;
}

// Writes depth first: a child is filled and closed, with all that lies below it, before the next
// one is created.
bool writeStorage(GsfOutfile* storage, const std::vector<CfbEntry>& entries) {
  for (const CfbEntry& entry : entries) {
    const QByteArray name = entry.name.toUtf8();
    GsfRef<GsfOutput> child(gsf_outfile_new_child(storage, name.constData(), entry.storage));
    if (!child) return false;
    bool ok = true;
    if (entry.storage) {
      // libgsf takes a bare pointer and reads 16 bytes, so an id of another length is not passed
      // on.
      if (entry.classId.size() == 16)
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child.get()),
                                       reinterpret_cast<const guint8*>(entry.classId.constData()));
      ok = writeStorage(GSF_OUTFILE(child.get()), entry.children);
    } else if (!entry.data.isEmpty()) {
      ok = gsf_output_write(child.get(), static_cast<size_t>(entry.data.size()),
                            reinterpret_cast<const guint8*>(entry.data.constData()));
    }
    // The close stands on the left of && so that it also runs after a failed write.
    ok = gsf_output_close(child.get()) && ok;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

XlsResult<CompoundFile> CompoundFile::read(const QByteArray& file) {
  // The layout check comes before libgsf sees the data, and its entries later decide which streams
  // are read.
  auto layout = CfbLayout::parse(file);
  if (!layout) return layout.failure();
  initGsf();
  // FALSE leaves the bytes with `file`, so they must stay alive while libgsf reads; the streams
  // are copied out before this method returns.
  GsfRef<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()),
                                              static_cast<gsf_off_t>(file.size()), FALSE));
  GError* error = nullptr;
  GsfRef<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
  if (!root) {
    // libgsf may fail without setting an error, in which case the message has no reason after its
    // prefix.
    const QString why = error ? QString::fromUtf8(error->message) : QString();
    if (error) g_error_free(error);
    return xlsFailure(XlsError::Corrupt, QStringLiteral("compound file: ") + why);
  }
  CompoundFile result;
  result.major_ = layout->majorVersion();
  result.rootClassId = QByteArray(16, '\0');
  gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root.get()), reinterpret_cast<guint8*>(result.rootClassId.data()));
  // 0 is the root's id in the layout. Streams left out do not make the read fail; stream() returns
  // nullptr for them.
  readStorage(root.get(), 0, layout.value(), result.entries);
  return result;
}

XlsResult<QByteArray> CompoundFile::write() const {
  initGsf();
  GsfRef<GsfOutput> sink(gsf_output_memory_new());
  GsfRef<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
  if (!root) return xlsFailure(XlsError::CannotWrite, QStringLiteral("compound file: cannot start the writer"));
  if (rootClassId.size() == 16)
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()),
                                   reinterpret_cast<const guint8*>(rootClassId.constData()));
  const bool written = writeStorage(root.get(), entries);
  // Closing the root completes the container in the sink, so size and bytes are fetched only
  // afterwards. It is closed even if writing failed.
  const bool closed = gsf_output_close(GSF_OUTPUT(root.get()));
  if (!written || !closed) return xlsFailure(XlsError::CannotWrite, QStringLiteral("compound file: writing failed"));
  const gsf_off_t size = gsf_output_size(sink.get());
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
  if (!bytes || size <= 0) return xlsFailure(XlsError::CannotWrite, QStringLiteral("compound file: nothing written"));
  // Copies the bytes, as the buffer belongs to the sink.
  return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
}

// The pointer refers into entries, so adding an entry, for example through setStream, can
// invalidate it.
const QByteArray* CompoundFile::stream(const QString& name) const {
  for (const CfbEntry& entry : entries)
    if (!entry.storage && entry.name == name) return &entry.data;
  return nullptr;
}

// A replaced stream keeps its place in entries and a new one goes to the end, which is also the
// order write() follows.
void CompoundFile::setStream(const QString& name, const QByteArray& data) {
  for (CfbEntry& entry : entries) {
    if (!entry.storage && entry.name == name) {
      entry.data = data;
      return;
    }
  }
  CfbEntry entry;
  entry.name = name;
  entry.data = data;
  entries.push_back(std::move(entry));
}

}  // namespace kelvora
