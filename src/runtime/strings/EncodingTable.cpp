// The named encodings and their iconv and internet names, as one table.
#include "runtime/strings/EncodingTable.h"

#include <cstddef>

namespace {

// In property order: row i is property index i + 1. Where the C library names a
// table differently from the historical names, the C library's name is used:
// Mac Central European is "MAC-CENTRALEUROPE" ("MACUK" is Mac Ukrainian) and
// KOI8-R is "KOI8-R" (the library has no "KOI8_R").
const EncodingRow kRows[kEncodingRowCount] = {
    {"UTF8", 0x08000100, "UTF8", "UTF-8"},
    {"UTF16", 0x0100, "UTF16LE", "UTF-16"},
    {"UCS4", 0x0100, "UTF16LE", "UCS-4"},
    {"MacRoman", 0x0000, "MAC", "macintosh"},
    {"MacJapanese", 0x0001, nullptr, "X-MAC-JAPANESE"},
    {"MacChineseTrad", 0x0002, nullptr, "Big5"},
    {"MacKorean", 0x0003, nullptr, "EUC-KR"},
    {"MacArabic", 0x0004, nullptr, "X-MAC-ARABIC"},
    {"MacHebrew", 0x0005, nullptr, "X-MAC-HEBREW"},
    {"MacGreek", 0x0006, nullptr, "X-MAC-GREEK"},
    {"MacCyrillic", 0x0007, "MACCYRILLIC", "X-MAC-CYRILLIC"},
    {"MacDevanagari", 0x0009, nullptr, "X-MAC-DEVANAGARI"},
    {"MacGurmukhi", 0x000A, nullptr, "X-MAC-GURMUKHI"},
    {"MacGujarati", 0x000B, nullptr, "X-MAC-GUJARATI"},
    {"MacOriya", 0x000C, nullptr, "X-MAC-ORIYA"},
    {"MacBengali", 0x000D, nullptr, "X-MAC-BENGALI"},
    {"MacTamil", 0x000E, nullptr, "X-MAC-TAMIL"},
    {"MacTelugu", 0x000F, nullptr, "X-MAC-TELUGU"},
    {"MacKannada", 0x0010, nullptr, "X-MAC-KANNADA"},
    {"MacMalayalam", 0x0011, nullptr, "X-MAC-MALAYALAM"},
    {"MacSinhalese", 0x0012, nullptr, "X-MAC-SINHALESE"},
    {"MacBurmese", 0x0013, nullptr, "X-MAC-BURMESE"},
    {"MacKhmer", 0x0014, nullptr, "X-MAC-KHMER"},
    {"MacThai", 0x0015, nullptr, "TIS-620"},
    {"MacLaotian", 0x0016, nullptr, "X-MAC-LAOTIAN"},
    {"MacGeorgian", 0x0017, nullptr, "X-MAC-GEORGIAN"},
    {"MacArmenian", 0x0018, nullptr, "X-MAC-ARMENIAN"},
    {"MacChineseSimp", 0x0019, nullptr, "GB2312"},
    {"MacTibetan", 0x001A, nullptr, "X-MAC-TIBETAN"},
    {"MacMongolian", 0x001B, nullptr, "X-MAC-MONGOLIAN"},
    {"MacEthiopic", 0x001C, nullptr, "X-MAC-ETHIOPIC"},
    {"MacCentralEurRoman", 0x001D, "MAC-CENTRALEUROPE", "X-MAC-CE"},
    {"MacVietnamese", 0x001E, nullptr, "X-MAC-VIETNAMESE"},
    {"MacExtArabic", 0x001F, nullptr, "X-MAC-EXTARABIC"},
    {"MacSymbol", 0x0021, nullptr, "Adobe-Symbol-Encoding"},
    {"MacDingbats", 0x0022, nullptr, "X-MAC-DINGBATS"},
    {"MacTurkish", 0x0023, nullptr, "X-MAC-TURKISH"},
    {"MacCroatian", 0x0024, nullptr, "X-MAC-CROATIAN"},
    {"MacIcelandic", 0x0025, nullptr, "X-MAC-ICELANDIC"},
    {"MacRomanian", 0x0026, nullptr, "X-MAC-ROMANIAN"},
    {"MacCeltic", 0x0027, nullptr, "MacCeltic"},
    {"MacGaelic", 0x0028, nullptr, "MacGaelic"},
    {"ISOLatin1", 0x0201, "ISO_8859-1", "ISO-8859-1"},
    {"ISOLatin2", 0x0202, "ISO_8859-2", "ISO-8859-2"},
    {"ISOLatin3", 0x0203, "ISO_8859-3", "ISO-8859-3"},
    {"ISOLatin4", 0x0204, "ISO_8859-4", "ISO-8859-4"},
    {"ISOLatinCyrillic", 0x0205, "ISO_8859-5", "ISO-8859-5"},
    {"ISOLatinArabic", 0x0206, "ISO_8859-6", "ISO-8859-6-I"},
    {"ISOLatinGreek", 0x0207, "ISO_8859-7", "ISO-8859-7"},
    {"ISOLatinHebrew", 0x0208, "ISO_8859-8", "ISO-8859-8-I"},
    {"ISOLatin5", 0x0209, "ISO_8859-9", "ISO-8859-9"},
    {"ISOLatin6", 0x020A, nullptr, "ISO-8859-10"},
    {"ISOLatin7", 0x020D, nullptr, "ISO-8859-13"},
    {"ISOLatin8", 0x020E, nullptr, "ISO-8859-14"},
    {"ISOLatin9", 0x020F, "ISO_8859-15:1998", "ISO-8859-15"},
    {"DOSLatinUS", 0x0400, "CP437", "cp437"},
    {"DOSGreek", 0x0405, "CP737", "cp737"},
    {"DOSBalticRim", 0x0406, "CP775", "cp775"},
    {"DOSLatin1", 0x0410, "CP850", "cp850"},
    {"DOSGreek1", 0x0411, "CP851", "DOSGreek1"},
    {"DOSLatin2", 0x0412, "CP852", "cp852"},
    {"DOSCyrillic", 0x0413, "CP855", "DOSCyrillic"},
    {"DOSTurkish", 0x0414, "CP857", "cp857"},
    {"DOSPortuguese", 0x0415, "CP860", "DOSPortugese"},
    {"DOSIcelandic", 0x0416, "CP861", "cp861"},
    {"DOSHebrew", 0x0417, "CP862", "DOS-862"},
    {"DOSCanadianFrench", 0x0418, "CP863", "DOSCanadianFrench"},
    {"DOSArabic", 0x0419, "CP864", "cp864"},
    {"DOSNordic", 0x041A, "CP865", "DOSNordic"},
    {"DOSRussian", 0x041B, "CP866", "cp866"},
    {"DOSGreek2", 0x041C, "CP869", "IBM869"},
    {"DOSThai", 0x041D, "CP874", "TIS-620"},
    {"DOSJapanese", 0x0420, "CP932", "Shift_JIS"},
    {"DOSChineseSimplif", 0x0421, "CP936", "GBK"},
    {"DOSKorean", 0x0422, "CP949", "EUC-KR"},
    {"DOSChineseTrad", 0x0423, "CP950", "Big5"},
    {"WindowsLatin1", 0x0500, "CP1252", "windows-1252"},
    {"WindowsANSI", 0x0500, "CP1252", "windows-1252"},
    {"WindowsLatin2", 0x0501, "CP1250", "windows-1250"},
    {"WindowsCyrillic", 0x0502, "CP1251", "windows-1251"},
    {"WindowsGreek", 0x0503, "CP1253", "windows-1253"},
    {"WindowsLatin5", 0x0504, "CP1254", "windows-1254"},
    {"WindowsHebrew", 0x0505, "CP1255", "windows-1255"},
    {"WindowsArabic", 0x0506, "CP1256", "windows-1256"},
    {"WindowsBalticRim", 0x0507, "CP1257", "windows-1257"},
    {"WindowsVietnamese", 0x0508, "CP1258", "windows-1258"},
    {"WindowsKoreanJohab", 0x0510, "CP1361", "Johab"},
    {"ASCII", 0x0600, "US-ASCII", "US-ASCII"},
    {"ShiftJIS", 0x0A01, "CP932", "Shift_JIS"},
    {"KOI8_R", 0x0A02, "KOI8-R", "KOI8_R"},
    {"MacRomanLatin1", 0x0A04, nullptr, "ISO-8859-1"},
    {"SystemDefault", 0x08000100, "UTF8", ""},
};

// Rows of the second, code-only lookup. They stay out of kRows because a row's place there is its
// property index: an entry put among those rows would shift every index after it and break the
// match with kEncodingRowCount.
struct ExtraIconvName {
  // Compared as a whole 32-bit value, never by its low part: 0x0C000100 and 0x0100 share their low
  // 16 bits but name different encodings.
  uint32_t code;
  // Must not be nil, as IconvNameOfCode hands it out untested, unlike the iconvName of an
  // EncodingRow.
  const char* name;
};

// Codes that can be converted but are no Encodings property.
const ExtraIconvName kExtraIconvNames[] = {
    {0x0631, "CP936"}, {0x0820, "ISO-2022-JP"}, {0x0920, "EUCJP"},
    {0x0C01, "CP037"}, {0x0C02, "CP037"},       {0x0C000100, "UTF32"},
};

}  // namespace

// Answers a pointer into the constant table, so the row lives as long as the process and is not
// the caller's to free. Two indexes can answer rows with the same code: 77 (WindowsLatin1) and 78
// (WindowsANSI) both carry 0x0500, so a code does not lead back to one property.
const EncodingRow* EncodingRowAt(int32_t index) {
  // Tested before the subtraction below, so that 0, a negative index or 93 never reaches the
  // array.
  if (index < 1 || index > kEncodingRowCount) return nullptr;
  // Index 4 reads kRows[3], MacRoman; index 92 reads kRows[91], SystemDefault.
  return &kRows[index - 1];
}

// Searches the property rows, then the extra codes, from the start on each call. Callers must test
// for nil: ConvertTextUnix then hands back the record it was given with one more reference, and
// ReadBytesAfter answers false.
const char* IconvNameOfCode(uint32_t code) {
  // A row with a matching code but no iconv name does not end the search: 0x0001 (MacJapanese)
  // passes over its own row, finds nothing further and ends as nil. Where a code stands twice the
  // first named row wins; the repeated codes 0x0100, 0x0500 and 0x08000100 carry the same name in
  // both their rows, so their order does not matter.
  for (const EncodingRow& row : kRows)
    if (row.code == code && row.iconvName) return row.iconvName;
  // Reached only when no property row gave a name, so an entry here cannot override one. The
  // "UTF32" found for 0x0C000100 is the name used to read such text; when it is the target,
  // ConvertTextUnix only checks that a name exists and opens "UTF-32LE" instead.
  for (const ExtraIconvName& row : kExtraIconvNames)
    if (row.code == code) return row.name;
  // 0xFFFF also ends here when passed directly; IconvNameForEncoding replaces it with the system
  // encoding before calling.
  return nullptr;
}
