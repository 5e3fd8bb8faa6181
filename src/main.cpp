#include "lib/startup.hpp"

int main() { return velk::run(); }
