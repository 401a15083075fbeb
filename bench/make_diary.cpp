// Writes the benchmarks' 30-year diary to the file given on the command line.
#include <cstdio>

#include "bench/generator.h"
#include "data/datafile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvan-make-diary FILE\n");
        return 2;
    }
    zorvan::TArray categories(&zorvan::TCategory::Class);
    zorvan::TDays days;
    zorvan::TArray compounds(&zorvan::TCombined::Class);
    zorvan::GenerateDiary({}, categories, days, compounds);
    zorvan::SaveResult r = zorvan::SaveTables(argv[1], {categories, days, compounds}, {});
    if (!r.Ok) {
        std::fprintf(stderr, "%s\n", r.Message.c_str());
        return 1;
    }
    return 0;
}
