#include "pinyin.h"

#include "gbk.h"

#include <array>
#include <iterator>

namespace kelvora {

namespace {

// The common characters of GB 2312 (the first level, 0xB0A1 to 0xD7F9) are
// ordered by their pinyin: each initial begins at one code.
struct InitialStart {
  unsigned code;
  char initial;
};
constexpr std::array<InitialStart, 23> kStarts = {{
    {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
    {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
    {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
    {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
}};
constexpr unsigned kLastCommon = 0xD7F9;

// Characters of names outside the common set (GB 2312's second level, and
// a few of GBK) that are frequent in teachers' names, with their initials.
constexpr char16_t kNameCharacters[] = u"闫邬岑琪昊晗钰萱婧妍芮菁睿祺炜昕曦韬淼焱鑫珂璇瑾琛晔钊璐琦珏琰瑜煜翊奕懿皓馨婕筱潇滢泓骞昱晟烨熠锴铮霏雯娅嫣姝媛蓓苡芊茗菡蕙黛琬玮珩琨瑛璞玺骁骐麒彧祎弈羿逯蔺冼臧郜仝缪郦鄢晏扈邝亓阚佟濮喆玥赟";
constexpr char kNameInitials[] = "ywcqhhyxjyrjrqwxxtmyxkxjcyzlqjyyyyyyhxjxxyhqysyykzfwyysybyqmhhdwwhkypxxqqyyyyllxzgtmlyyhkqktpzyy";
static_assert(std::size(kNameCharacters) == std::size(kNameInitials));

char initialOf(QChar ch) {
  if (ch.unicode() < 128) return ch.isLetterOrNumber() ? char(ch.toLower().unicode()) : 0;
  const QByteArray bytes = toGbk(QString(ch));
  if (bytes.size() != 2) return 0;
  const unsigned code = (unsigned(static_cast<unsigned char>(bytes[0])) << 8) | static_cast<unsigned char>(bytes[1]);
  // GB 2312's rows have trail bytes from 0xA1; GBK's additions below that
  // share lead bytes with the common set but not its order.
  const bool common = code >= kStarts.front().code && code <= kLastCommon && (code & 0xFF) >= 0xA1;
  if (!common) {
    for (std::size_t i = 0; i + 1 < std::size(kNameCharacters); ++i)
      if (kNameCharacters[i] == ch.unicode()) return kNameInitials[i];
    return 0;
  }
  char found = 0;
  for (const InitialStart& start : kStarts)
    if (code >= start.code) found = start.initial;
  return found;
}

}  // namespace

QString pinyinInitials(const QString& text) {
  QString out;
  for (const QChar ch : text)
    if (const char initial = initialOf(ch)) out += QLatin1Char(initial);
  return out;
}

}  // namespace kelvora
