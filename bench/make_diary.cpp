// Writes the benchmarks' 30-year diary to the file given on the command line.
#include <cstdio>

#include "bench/generator.h"
#include "data/datafile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvan-make-diary FILE\n");
        return 2;
    }
    zorvan::Diary diary;
    zorvan::GenerateDiary({}, diary.categories, diary.days, diary.compounds);
    zorvan::SaveResult r = zorvan::WriteFileAtomically(argv[1], zorvan::SaveTablesToBytes(diary));
    if (!r.Ok) {
        std::fprintf(stderr, "%s\n", r.Message.c_str());
        return 1;
    }
    return 0;
}
