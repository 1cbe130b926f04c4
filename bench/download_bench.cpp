// The program's own download path, alone: fetches one link into a folder
// the way every template is stored, so that its speed and memory can be set
// beside curl's on the same file.
//
//   download_bench LINK FOLDER
#include <exception>
#include <iostream>

#include <curl/curl.h>

#include "store/save.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: download_bench LINK FOLDER/\n";
    return 2;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int status = 0;
  try {
    std::cout << deckfetch::store::save_download(argv[1], argv[1], argv[2], "bench", "bin", {}).path << "\n";
  } catch (const std::exception& e) {
    std::cerr << "download_bench: error: " << e.what() << "\n";
    status = 1;
  }
  curl_global_cleanup();
  return status;
}
