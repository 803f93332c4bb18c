#include "ports/portscanner.h"

namespace {
PortScanner *g_scanner = nullptr;
}

PortScanner::~PortScanner()
{
    if (g_scanner == this)
        g_scanner = nullptr;
}

PortScanner *PortScanner::instance()
{
    return g_scanner;
}

void PortScanner::setInstance(PortScanner *scanner)
{
    g_scanner = scanner;
}
