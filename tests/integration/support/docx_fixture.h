/*
 * Builds Word files for tests by writing minimal WordprocessingML ZIP packages with libzip.
 * write_zip stores a list of named entries in the given order. docx_entries wraps one document
 * part with the content-types part and the package relationships that make it a Word file.
 * write_docx and write_benchmark_set supply plain paragraphs through document_xml, while
 * write_docx_with_linked_picture uses its own document part and adds a document relationships
 * part. Every writer truncates any existing file at the path.
 */
#pragma once
// Word files made in the test: minimal WordprocessingML packages written with libzip.
#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quenlar::tests {

// One archive member; `method` is passed to zip_set_file_compression, so an entry can choose
// stored or deflated data.
struct ZipEntry {
  std::string name;
  std::string content;
  zip_int32_t method = ZIP_CM_DEFLATE;
};

// Writes a ZIP archive with the entries in order; throws when libzip refuses.
inline void write_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  // ZIP_TRUNCATE replaces any existing file at `path` instead of adding to it.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed for " + path);
  for (const auto& entry : entries) {
    // With freep 0 the source neither copies nor frees the bytes, and libzip reads them at
    // zip_close, so `entries` must stay alive for the whole call.
    zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    // A failed add leaves the source unowned, so it is freed here, and zip_discard drops the
    // archive without writing it.
    if (index < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add failed");
    }
    // Compression is set on the just-added entry through the index that zip_file_add returned.
    zip_set_file_compression(archive, zip_uint64_t(index), entry.method, 0);
  }
  // The file is written here; if closing fails the archive is still open, so it is discarded
  // before throwing.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("zip_close failed for " + path);
  }
}

// A document part whose body holds one paragraph, with one run, per text (texts are XML-escaped by the
// caller).
inline std::string document_xml(const std::vector<std::string>& paragraphs) {
  std::string body;
  // Each text becomes its own paragraph: {"a", "b"} gives two w:p elements. xml:space="preserve"
  // keeps leading and trailing spaces.
  for (const auto& p : paragraphs)
    body += "<w:p><w:r><w:t xml:space=\"preserve\">" + p + "</w:t></w:r></w:p>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
         body + "<w:sectPr/></w:body></w:document>";
}

// The three parts of the smallest valid Word file around `document`.
inline std::vector<ZipEntry> docx_entries(const std::string& document) {
  // Content types map .rels and .xml files and override the main document part; .rels points the
  // officeDocument relationship at word/document.xml.
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
       "</Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", document},
  };
}

inline void write_docx(const std::string& path, const std::vector<std::string>& paragraphs) {
  write_zip(path, docx_entries(document_xml(paragraphs)));
}

// A Word file whose one picture is not in the package but linked, by the relationship given in full (its Id
// must be "rIdPicture").
inline void write_docx_with_linked_picture(const std::string& path, const std::string& relationship) {
  // The blip uses r:link rather than r:embed, so the package carries no image part, only the
  // relationship.
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body><w:p><w:r><w:t>Mẫu</"
      "w:t></w:r>"
      "<w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"P\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
      "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"P\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
      "<a:blip r:link=\"rIdPicture\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
      "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
      "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p><w:sectPr/>"
      "</w:body></w:document>";
  auto entries = docx_entries(document);
  // The document relationships part becomes the fourth entry, and `relationship` is inserted
  // verbatim.
  entries.push_back({"word/_rels/document.xml.rels",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                         relationship + "</Relationships>"});
  write_zip(path, entries);
}

// The benchmarks' set: `count` Word files "<dir>/<k>_Van_ban.docx" of 60 paragraphs of contract text each,
// with the PDF path beside each.
inline std::vector<std::pair<std::string, std::string>> write_benchmark_set(const std::string& dir,
                                                                            int count) {
  std::vector<std::pair<std::string, std::string>> files;
  // A `count` of zero or less writes nothing and returns an empty list.
  for (int k = 1; k <= count; ++k) {
    std::vector<std::string> paragraphs;
    for (int p = 0; p < 60; ++p) {
      // For k = 2 and p = 0 this yields "Điều 1. … văn bản số 2 …", so each file's text differs by
      // its number.
      paragraphs.push_back("Điều " + std::to_string(p + 1) +
                           ". Bên A và Bên B thống nhất các nội dung của văn bản số " + std::to_string(k) +
                           " theo hợp đồng đã ký, kèm theo bảng khối lượng và đơn giá.");
    }
    // With dir "/tmp/x" and k = 3 the base is "/tmp/x/3_Van_ban"; only the .docx is written, and
    // the .pdf path is returned beside it.
    const std::string base = dir + "/" + std::to_string(k) + "_Van_ban";
    write_docx(base + ".docx", paragraphs);
    files.emplace_back(base + ".docx", base + ".pdf");
  }
  return files;
}

}  // namespace quenlar::tests
