/*
 * Tidies the folder text as typed, carrying caret and selection along, and separately works out
 * the absolute folder such a text names.
 */
#include "foldertext.h"

#include <QDir>

#include <algorithm>
#include <vector>

namespace kelvora::setup {

FolderText normalizeFolderText(const FolderText& box) {
  const QString& in = box.text;
  QString out;
  out.reserve(in.size());
  // kept[i]: characters of the new text that stand before old position i.
  std::vector<int> kept(in.size() + 1, 0);
  for (qsizetype i = 0; i < in.size(); ++i) {
    // For "a//b" the table becomes 0, 1, 2, 2, 3: a caret at 4 moves to 3, and one on either side
    // of the dropped slash lands at 2.
    kept[i] = int(out.size());
    const QChar c = in[i] == u'\\' ? QChar(u'/') : in[i];
    if (c == u'/' && out.endsWith(u'/')) continue;
    out += c;
  }
  kept[in.size()] = int(out.size());
  const auto map = [&](int pos) { return kept[std::clamp<qsizetype>(pos, 0, in.size())]; };
  const int start = map(box.selectionStart);
  const int end = map(box.selectionStart + box.selectionLength);
  return FolderText{out, map(box.cursor), start, end - start};
}

QString resolveInstallFolder(const QString& text) {
  QString path = text.trimmed();
  if (path.isEmpty()) return {};
  if (path == u"~" || path.startsWith(u"~/")) path = QDir::homePath() + path.mid(1);
  if (QDir::isRelativePath(path)) path = QDir::homePath() + u'/' + path;
  return QDir::cleanPath(path);
}

}  // namespace kelvora::setup
