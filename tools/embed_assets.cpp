// Build-time generator of the embedded web interface: packs every file of the
// static export into the asset table and writes the table's C++ source and
// the blob of stored values.
//
//   velk_embed_assets <export dir> <output .cpp> <output blob>
//
// The figures it prints also go to the blob's path with the extension .stats.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>

#include "asset_pack.hpp"

namespace {

bool write_if_changed(const std::filesystem::path& path, const std::string& content) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == content) return true;  // keeps the file's time: nothing recompiles
    }
  }
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out.write(content.data(), static_cast<std::streamsize>(content.size()))) return false;
  }
  std::filesystem::rename(tmp, path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: velk_embed_assets <export dir> <output .cpp> <output blob>\n";
    return 2;
  }
  try {
    namespace pack = velk::assets::pack;
    std::filesystem::path dir = argv[1], source = argv[2], blob = argv[3];
    auto files = pack::read_tree(dir);
    bool has_index = false;
    for (const auto& f : files) has_index = has_index || f.key == "/index.html";
    if (!has_index) {
      std::cerr << "velk_embed_assets: " << dir << " holds no index.html; was the web export built?\n";
      return 1;
    }
    pack::Packed packed = pack::pack(files);
    std::filesystem::create_directories(source.parent_path());
    std::filesystem::create_directories(blob.parent_path());
    if (!write_if_changed(blob, packed.blob) || !write_if_changed(source, pack::emit_source(packed, blob))) {
      std::cerr << "velk_embed_assets: cannot write the output files\n";
      return 1;
    }
    char summary[256];
    std::snprintf(
        summary, sizeof summary,
        "%zu keys, %zu distinct values, %zu bytes stored for %llu bytes of files, %zu inline script digests",
        packed.slot_keys.size(), packed.values.size(), packed.blob.size(),
        static_cast<unsigned long long>(packed.original_bytes), packed.script_digests.size());
    std::printf("embedded web interface: %s\n", summary);
    // The same figures beside the blob, for the benchmark's report.
    std::filesystem::path stats = blob;
    stats.replace_extension(".stats");
    write_if_changed(stats, std::string(summary) + "\n");
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "velk_embed_assets: " << e.what() << "\n";
    return 1;
  }
}
