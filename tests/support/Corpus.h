// The Pronto codes of tests/data/pronto_corpus.tsv: real codes from public sources, with
// what their sources say of them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel::test {

struct CorpusCode {
    std::string kind; // "learned" or "other"
    std::string description;
    std::string pronto;
};

inline std::vector<CorpusCode> readCorpus()
{
    std::vector<CorpusCode> codes;
    std::ifstream in(TAVREL_TEST_DATA "/pronto_corpus.tsv");
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, '\t'))
            fields.push_back(field);
        if (fields.size() >= 4)
            codes.push_back({fields[0], fields[2], fields[3]});
    }
    return codes;
}

} // namespace tavrel::test
