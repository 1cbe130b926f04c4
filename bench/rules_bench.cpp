// The rules and the GBK decoder on the pages of bench/generate_pages.py,
// with RE2 on the same pages as a baseline.
//
//   rules_bench PAGES_FOLDER [google benchmark flags]
//
// Benchmarks are named "<engine>/<page>/<rule>": engine "deckfetch" or
// "re2", rule one of the four or "all" (the four in a row), plus
// "gbk/page-1m" for decoding.
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include "site/gbk.h"
#include "site/rules.h"
#include "tests/re2_oracle.h"

namespace {

using namespace deckfetch;

// Pairs a benchmark name with the pattern text of one site rule; the same text goes to the
// program's own engine and, translated, to RE2.
struct named_rule {
  const char* name;
  std::string_view rule;
};

// The order here is also the order in which the "all" benchmark runs the rules on each page.
const named_rule rules[] = {{"last_page", site::last_page_rule},
                            {"detail_link", site::detail_link_rule},
                            {"download_link", site::download_link_rule},
                            {"title", site::title_rule}};

// Reads the whole file as bytes. A file that cannot be opened ends the program with status 1, so
// no run starts with a page missing.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "rules_bench: cannot read " << path << "\n";
    std::exit(1);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void register_page(const std::string& folder, const std::string& page) {
  // Shared, so that every lambda registered below keeps the page alive after this function
  // returns, and the page is read only once.
  auto text = std::make_shared<const std::string>(read_file(folder + "/" + page + ".txt"));
  for (const named_rule& r : rules) {
    benchmark::RegisterBenchmark(("deckfetch/" + page + "/" + r.name).c_str(), [text, r](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(site::find_all(r.rule, *text));
      // Iterations times page size lets the report give throughput in bytes per second.
      state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text->size()));
    });
    // Compiled once here, outside the timed loop, and owned by the lambda that captures it; Quiet
    // stops RE2 from logging a pattern it cannot compile.
    auto re = std::make_shared<re2::RE2>(tests::as_re2(r.rule), re2::RE2::Quiet);
    benchmark::RegisterBenchmark(("re2/" + page + "/" + r.name).c_str(), [text, re](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(tests::re2_captures(*re, *text));
      state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text->size()));
    });
  }
  // Runs all four rules in each iteration but counts one page per iteration, so its throughput is
  // per page, not per rule.
  benchmark::RegisterBenchmark(("deckfetch/" + page + "/all").c_str(), [text](benchmark::State& state) {
    for (auto _ : state)
      for (const named_rule& r : rules) benchmark::DoNotOptimize(site::find_all(r.rule, *text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text->size()));
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: rules_bench PAGES_FOLDER [benchmark flags]\n";
    return 2;
  }
  const std::string folder = argv[1];
  // The folder must hold listing.txt, detail.txt, the eight hostile-/spanning- pages from 64k to
  // 4m, and page-1m.gbk.
  for (const char* page : {"listing", "detail"}) register_page(folder, page);
  for (const char* kind : {"hostile", "spanning"})
    for (const char* size : {"64k", "256k", "1m", "4m"}) register_page(folder, std::string(kind) + "-" + size);
  auto gbk = std::make_shared<const std::string>(read_file(folder + "/page-1m.gbk"));
  benchmark::RegisterBenchmark("gbk/page-1m", [gbk](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(site::decode_gbk(*gbk));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gbk->size()));
  });
  // Drops the folder argument: the program name moves into argv[1], and Initialize sees argv+1
  // with argc-1 entries, so Google Benchmark parses only the flags after the folder.
  argv[1] = argv[0];
  int rest = argc - 1;
  benchmark::Initialize(&rest, argv + 1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
