// The folders are the layers: every #include line of the program's sources is checked against the
// table of what each folder may include, Qt's headers and the system's included, and the files
// must not include one another in a circle.
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// How much of Qt a folder may use.
enum class QtUse { kNone, kCore, kGui, kAll };

struct Layer {
  const char* folder;  // or, for a file pair, its path without the extension
  // The folders and file pairs of ours it may include, besides its own.
  std::vector<const char*> below;
  QtUse qt;
  bool system;  // may include the operating system's own headers
};

const std::vector<Layer>& Layers() {
  static const std::vector<Layer> layers = {
      {"platform/system", {}, QtUse::kNone, true},
      {"core/base", {"platform/system"}, QtUse::kCore, false},
      {"core/game", {"core/base", "platform/system"}, QtUse::kCore, false},
      {"core/storage", {"core/game", "core/base", "platform/system"}, QtUse::kCore, false},
      {"core/launch",
       {"core/storage", "core/game", "core/base", "platform/system"},
       QtUse::kCore,
       false},
      {"platform/window", {}, QtUse::kGui, true},
      {"resources", {}, QtUse::kGui, false},
      {"desktop/widgets",
       {"core/base", "core/game", "core/storage", "platform/system", "platform/window",
        "resources"},
       QtUse::kAll,
       false},
      {"desktop/game",
       {"desktop/widgets", "core/base", "core/game", "core/storage", "platform/system",
        "platform/window", "resources"},
       QtUse::kAll,
       false},
      {"desktop/parameters",
       {"desktop/widgets", "core/base", "core/game", "core/storage", "platform/system",
        "platform/window", "resources"},
       QtUse::kAll,
       false},
      {"desktop/help",
       {"desktop/widgets", "core/base", "core/game", "core/storage", "platform/system",
        "platform/window", "resources"},
       QtUse::kAll,
       false},
      {"desktop/results",
       {"desktop/widgets", "core/base", "core/game", "core/storage", "platform/system",
        "platform/window", "resources"},
       QtUse::kAll,
       false},
      {"desktop/app",
       {"desktop/widgets", "desktop/game", "desktop/parameters", "desktop/help", "desktop/results",
        "core/base", "core/game", "core/storage", "core/launch", "platform/system",
        "platform/window", "resources"},
       QtUse::kAll,
       false},
  };
  return layers;
}

// File pairs (a .h and its .cpp) that keep to less than their folder allows: a row of their own,
// found by the path without the extension. Their folder's files include them as their own; a
// folder that may include their folder may include them.
const std::vector<Layer>& FilePairs() {
  static const std::vector<Layer> pairs = {
      // The interface's texts for the code of windows that needs no widget.
      {"desktop/widgets/ui_text", {}, QtUse::kCore, false},
      // What the results window's charts show, tested by a program without Qt Gui.
      {"desktop/results/chart_points",
       {"desktop/widgets/ui_text", "core/base", "core/game", "core/storage", "platform/system"},
       QtUse::kCore,
       false},
  };
  return pairs;
}

// Headers of the operating system (POSIX, Linux, X11, Windows) that only the platform layer
// knows; the C and C++ standard libraries are everybody's.
bool IsSystemHeader(const std::string& header) {
  static const std::regex system(
      R"(^(unistd|fcntl|pwd|grp|dirent|signal|locale|time|dlfcn|windows|winbase|shlobj|io|direct)\.h$|^(sys|linux|xcb|X11|asm)/.*)");
  return std::regex_match(header, system);
}

// The Qt module a Qt header belongs to ("QtCore", "QtGui", "QtWidgets", ...), or nothing for a
// header that is not Qt's.
std::optional<std::string> QtModuleOf(const std::string& header) {
  static const std::regex named(R"(^(Qt[A-Za-z]+)/.*)");
  std::smatch match;
  if (std::regex_match(header, match, named)) return match[1].str();
  if (header.empty() || header[0] != 'Q') return std::nullopt;
  for (const char* module : {"QtCore", "QtGui", "QtWidgets", "QtTest"}) {
    const fs::path dir = fs::path(test_paths::QtHeaders()) / module;
    if (fs::exists(dir / header)) return std::string(module);
  }
  return std::string("Qt?");  // a Q-header of some other module
}

bool QtAllowed(QtUse use, const std::string& module) {
  switch (use) {
    case QtUse::kNone:
      return false;
    case QtUse::kCore:
      return module == "QtCore";
    case QtUse::kGui:
      return module == "QtCore" || module == "QtGui";
    case QtUse::kAll:
      return true;
  }
  return false;
}

struct Include {
  fs::path file;  // relative to the root
  int line;
  bool quoted;
  std::string header;
};

std::vector<Include> IncludesOf(const fs::path& root, const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> found;
  std::ifstream in(root / file);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    std::smatch match;
    if (std::regex_search(text, match, include)) {
      found.push_back({file, number, match[1] == "\"", match[2].str()});
    }
  }
  return found;
}

// Whether place (a folder or a file pair) is folder or lies in it.
bool IsWithin(const std::string& place, const std::string& folder) {
  return place == folder || place.rfind(folder + "/", 0) == 0;
}

const Layer* LayerOf(const fs::path& file) {
  const std::string pair = (file.parent_path() / file.stem()).generic_string();
  for (const Layer& layer : FilePairs()) {
    if (pair == layer.folder) return &layer;
  }
  const std::string path = file.generic_string();
  for (const Layer& layer : Layers()) {
    if (path.rfind(std::string(layer.folder) + "/", 0) == 0) return &layer;
  }
  return nullptr;
}

// Every .h and .cpp under the layers' folders, relative to root.
std::vector<fs::path> Sources(const fs::path& root) {
  std::vector<fs::path> files;
  for (const Layer& layer : Layers()) {
    for (const auto& entry : fs::recursive_directory_iterator(root / layer.folder)) {
      const fs::path ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
        files.push_back(fs::relative(entry.path(), root));
      }
    }
  }
  return files;
}

// What is wrong with one include line of a file in layer; empty when it is allowed.
std::string Violation(const Layer& layer, const Include& include) {
  if (include.quoted) {
    const fs::path target(include.header);
    const Layer* targetLayer = LayerOf(target);
    if (targetLayer == nullptr) return "includes a file outside the layers";
    if (targetLayer == &layer || IsWithin(targetLayer->folder, layer.folder)) return {};
    const auto& below = layer.below;
    if (std::find_if(below.begin(), below.end(), [&](const char* f) {
          return IsWithin(targetLayer->folder, f);
        }) == below.end()) {
      return std::string("reaches ") + targetLayer->folder + ", which is not below it";
    }
    return {};
  }
  if (const auto module = QtModuleOf(include.header)) {
    return QtAllowed(layer.qt, *module) ? std::string() : "uses " + *module;
  }
  if (IsSystemHeader(include.header) && !layer.system) return "uses the operating system";
  return {};
}

std::vector<std::string> Report(const fs::path& root) {
  std::vector<std::string> problems;
  for (const fs::path& file : Sources(root)) {
    const Layer* layer = LayerOf(file);
    for (const Include& include : IncludesOf(root, file)) {
      const std::string why = Violation(*layer, include);
      if (!why.empty()) {
        problems.push_back(file.generic_string() + ":" + std::to_string(include.line) + ": " +
                           include.header + " " + why);
      }
    }
  }
  return problems;
}

// A circle of files that include one another (through headers of ours), if there is one.
std::vector<std::string> IncludeCircle(const fs::path& root) {
  std::map<std::string, std::vector<std::string>> graph;
  for (const fs::path& file : Sources(root)) {
    auto& edges = graph[file.generic_string()];
    for (const Include& include : IncludesOf(root, file)) {
      if (include.quoted) edges.push_back(include.header);
    }
  }
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::vector<std::string> circle;
  std::function<bool(const std::string&)> visit = [&](const std::string& node) {
    state[node] = 1;
    path.push_back(node);
    for (const std::string& next : graph[node]) {
      if (state[next] == 1) {
        circle.assign(std::find(path.begin(), path.end(), next), path.end());
        circle.push_back(next);
        return true;
      }
      if (state[next] == 0 && visit(next)) return true;
    }
    path.pop_back();
    state[node] = 2;
    return false;
  };
  for (const auto& [node, edges] : graph) {
    if (state[node] == 0 && visit(node)) break;
  }
  return circle;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(Layering, EveryIncludePointsDown) {
  const std::vector<std::string> problems = Report(test_paths::SourceRoot());
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// A file pair renamed or moved would fall back to its folder's row without a word.
TEST(Layering, EveryFilePairIsThere) {
  for (const Layer& pair : FilePairs()) {
    EXPECT_TRUE(fs::exists(fs::path(test_paths::SourceRoot()) / (std::string(pair.folder) + ".h")))
        << pair.folder;
  }
}

TEST(Layering, NoFilesIncludeOneAnotherInACircle) {
  const std::vector<std::string> circle = IncludeCircle(test_paths::SourceRoot());
  EXPECT_TRUE(circle.empty()) << Joined(circle);
}

// The check itself, on a small tree of its own: each kind of fault is found, and a clean tree
// passes.
struct FaultCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;  // path, text
  bool faulty;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class LayeringFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LayeringFaults, AreFound) {
  const fs::path root = fs::temp_directory_path() /
                        ("layering_test_" + std::to_string(::getpid()) + "_" + GetParam().name);
  fs::remove_all(root);
  for (const Layer& layer : Layers()) fs::create_directories(root / layer.folder);
  std::ofstream(root / "core/base/routine.h") << "#pragma once\n#include <string>\n";
  std::ofstream(root / "desktop/widgets/box.h") << "#pragma once\n#include <QWidget>\n";
  for (const auto& [file, text] : GetParam().files) std::ofstream(root / file) << text;
  const bool found = !Report(root).empty() || !IncludeCircle(root).empty();
  fs::remove_all(root);
  EXPECT_EQ(found, GetParam().faulty);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, LayeringFaults,
    ::testing::Values(
        FaultCase{"clean",
                  {{"core/game/rule.h", "#include \"core/base/routine.h\"\n#include <QString>\n"},
                   {"desktop/app/main.cpp", "#include \"desktop/widgets/box.h\"\n"}},
                  false},
        FaultCase{"upward", {{"core/base/up.h", "#include \"desktop/widgets/box.h\"\n"}}, true},
        FaultCase{"sideways", {{"desktop/help/h.h", "#include \"desktop/game/g.h\"\n"}}, true},
        FaultCase{"widgets_in_core", {{"core/storage/w.h", "#include <QWidget>\n"}}, true},
        FaultCase{"gui_in_core", {{"core/base/g.h", "#include <QColor>\n"}}, true},
        FaultCase{"qt_in_system_layer", {{"platform/system/q.h", "#include <QString>\n"}}, true},
        FaultCase{"os_in_core", {{"core/storage/os.cpp", "#include <unistd.h>\n"}}, true},
        FaultCase{"os_in_platform", {{"platform/system/os.cpp", "#include <sys/stat.h>\n"}}, false},
        FaultCase{
            "file_pairs",
            {{"desktop/results/chart_points.h",
              "#include \"desktop/widgets/ui_text.h\"\n#include \"core/base/routine.h\"\n"
              "#include <QPointF>\n"},
             {"desktop/results/chart_points.cpp", "#include \"desktop/results/chart_points.h\"\n"},
             {"desktop/results/chart.cpp",
              "#include \"desktop/results/chart_points.h\"\n#include <QWidget>\n"},
             {"desktop/widgets/box.cpp", "#include \"desktop/widgets/ui_text.h\"\n"},
             {"desktop/game/window.cpp", "#include \"desktop/widgets/ui_text.h\"\n"}},
            false},
        FaultCase{"widgets_in_a_core_pair",
                  {{"desktop/results/chart_points.h", "#include <QWidget>\n"}},
                  true},
        FaultCase{"gui_in_a_core_pair",
                  {{"desktop/results/chart_points.cpp", "#include <QColor>\n"}},
                  true},
        FaultCase{"charts_in_a_core_pair",
                  {{"desktop/results/chart_points.cpp", "#include <QChart>\n"}},
                  true},
        FaultCase{"core_pair_reaching_its_folder",
                  {{"desktop/results/chart_points.cpp", "#include \"desktop/results/chart.h\"\n"}},
                  true},
        FaultCase{"core_pair_reaching_widgets",
                  {{"desktop/results/chart_points.h", "#include \"desktop/widgets/box.h\"\n"}},
                  true},
        FaultCase{"circle",
                  {{"core/base/a.h", "#include \"core/base/b.h\"\n"},
                   {"core/base/b.h", "#include \"core/base/a.h\"\n"}},
                  true}));

}  // namespace
