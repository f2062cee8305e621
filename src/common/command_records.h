#pragma once
// Records that travel between the command table and the modules that run the commands' bodies.
#include <string>
#include <vector>

namespace quenlar {

// One generated file handed over by the page: the name it proposes (not yet sanitised) and its bytes in
// standard Base64.
struct BundleFileInput {
  std::string fileName;
  std::string base64Data;
};

// What a saved document set produced. Written to the page with the members in this order.
struct BundleResult {
  std::string outputDir;
  std::vector<std::string> docxPaths;
  std::vector<std::string> pdfPaths;
  std::vector<std::string> pdfWarnings;
};

// The paragraphs of one Word file of a scanned folder.
struct ScannedDocument {
  std::string fileName;
  std::vector<std::string> paragraphs;
};

}  // namespace quenlar
