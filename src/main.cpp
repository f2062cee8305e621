/*
 * Program entry: all work is handed to quenlar::run, and main returns 0 once it returns.
 */
#include "shell/app.h"

int main() { quenlar::run(); }
