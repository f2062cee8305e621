#pragma once

namespace quenlar {

// Starts the program and gives the main thread to the event loop; never returns.
[[noreturn]] void run();

}  // namespace quenlar
