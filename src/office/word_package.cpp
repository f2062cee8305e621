#include "office/word_package.h"

#include <zip.h>

#include <memory>
#include <string_view>

namespace quenlar::office {

namespace {

struct ZipDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ZipDiscard>;

constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></"
    "Types>";

constexpr std::string_view kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

constexpr std::string_view kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
    "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" "
    "w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:b/><w:sz w:val=\"26\"/></w:rPr>"
    "<w:t>CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM</w:t></w:r></w:p>"
    "<w:p><w:pPr><w:ind w:firstLine=\"709\"/><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:rFonts "
    "w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:i/>"
    "<w:sz w:val=\"26\"/></w:rPr><w:t>Độc lập – Tự do – Hạnh phúc</w:t></w:r></w:p>"
    "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>"
    "<w:tblGrid><w:gridCol w:w=\"4500\"/><w:gridCol w:w=\"4500\"/></w:tblGrid><w:tr>"
    "<w:tc><w:p><w:r><w:t>Bên A</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Bên B</w:t></w:r></w:p></w:tc>"
    "</w:tr></w:tbl>"
    "<w:sectPr><w:pgSz w:w=\"11905\" w:h=\"16837\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
    "w:bottom=\"1134\" "
    "w:left=\"1701\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";

}  // namespace

bool is_word_package(const std::string& path) {
  int error = 0;
  const Archive archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
  return archive && zip_name_locate(archive.get(), "[Content_Types].xml", 0) >= 0;
}

Status write_warm_up_document(const std::string& path) {
  int error = 0;
  Archive archive(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!archive) return fail("the warm-up document could not be created at " + path);
  const std::pair<const char*, std::string_view> parts[] = {{"[Content_Types].xml", kContentTypes},
                                                            {"_rels/.rels", kRelationships},
                                                            {"word/document.xml", kDocument}};
  for (const auto& [name, content] : parts) {
    zip_source_t* source = zip_source_buffer(archive.get(), content.data(), content.size(), 0);
    if (!source || zip_file_add(archive.get(), name, source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      return fail(std::string("the warm-up document could not be written: ") + zip_strerror(archive.get()));
    }
  }
  if (zip_close(archive.get()) != 0) {
    return fail(std::string("the warm-up document could not be written: ") + zip_strerror(archive.get()));
  }
  archive.release();  // closed and freed by zip_close
  return ok_status();
}

}  // namespace quenlar::office
