// Writes the benchmarks' 30-year diary to the file given on the command line;
// with --no-days only its categories and compounds, as a diary whose tables
// were weighed before its history was imported; with --days N only its first
// N days (730: two years).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/generator.h"
#include "data/datafile.h"

int main(int argc, char** argv) {
    const bool noDays = argc == 3 && std::strcmp(argv[1], "--no-days") == 0;
    const bool someDays = argc == 4 && std::strcmp(argv[1], "--days") == 0;
    const int days = someDays ? std::atoi(argv[2]) : 0;
    // A lone "--help" or a mistyped option is a question, not a file name.
    if ((argc != 2 && !noDays && !someDays) || argv[argc - 1][0] == '-' ||
        (someDays && days <= 0)) {
        const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        std::fprintf(help ? stdout : stderr,
                     "usage: zorvan-make-diary [--no-days | --days N] FILE\n");
        return help ? 0 : 2;
    }
    zorvan::Diary diary;
    zorvan::DiaryShape shape;
    if (someDays) shape.days = days;
    zorvan::GenerateDiary(shape, diary.categories, diary.days, diary.compounds);
    if (noDays) diary.days.Clear();
    zorvan::SaveResult r =
        zorvan::WriteFileAtomically(argv[argc - 1], zorvan::SaveTablesToBytes(diary));
    if (!r.Ok) {
        std::fprintf(stderr, "%s\n", r.Message.c_str());
        return 1;
    }
    return 0;
}
