#include "lib/app.h"

int main() { quenlar::run(); }
