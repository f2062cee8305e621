#pragma once
// What the program and its extension in the web process say to each other.

namespace quenlar::page_extension {

// The answer to a call of the page that is a long text: (id, the text's UTF-8 bytes). The extension hands the
// text to the page's settle function for that id and replies with an empty message of the same name. A
// message the web process does not handle (no extension loaded) comes back as an error, and the program
// answers by script.
inline constexpr char kSettleTextMessage[] = "quenlar.settle-text";

// The folder beside the program that holds the extension, the only file WebKit loads from it.
inline constexpr char kFolderName[] = "page-extension";

}  // namespace quenlar::page_extension
