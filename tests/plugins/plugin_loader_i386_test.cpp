// Loading real plug-in libraries (built for this test from libraries/) as an
// image carries them: copies made privately and locked, the library beside the
// program used where it lies, the environment restored, failures reported.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/loading/PluginCopies.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/loading/PluginResource.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/image/ResourceManager.h"

namespace plugin_loader_i386_test {

// Packs a name and a library file into the bytes of a plug-in resource: one length byte, the name,
// then the file's contents, so "probe.so" starts with 8. The tests hand such resources to the
// loader and inspect the list it keeps, the files on disk and the environment. Each test works
// under a temporary root that also serves as HOME, because the copy folder is chosen from there.
// The loader's list, folder choice and name maker are process-wide, so the fixture resets them
// between tests. The resource vectors must outlive the load call, as sources hold bare pointers
// into them.
std::vector<uint8_t> ResourceFor(const std::string& name, const char* libraryPath) {
  std::ifstream in(libraryPath, std::ios::binary);
  std::vector<uint8_t> bytes(1, uint8_t(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

// Finds an exported function of the loaded library and casts it to the pointer type T. The callers
// invoke the result at once, so the name must exist in the library and T must match its real
// signature.
template <typename T>
T Probe(LoadedPlugin* plugin, const char* name) {
  return reinterpret_cast<T>(dlsym(plugin->library, name));
}

class PluginLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/vqplugintest.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    home = root + "/home";
    program = root + "/program";
    mkdir(home.c_str(), 0700);
    mkdir(program.c_str(), 0700);
    // HOME must be set before the folder choice is reset, so that the next choice is made from the
    // new home and not from that of an earlier test.
    setenv("HOME", home.c_str(), 1);
    ResetPluginCopyFolder();
  }
  void TearDown() override {
    // The order matters: closing the libraries removes their copies while the folder is still
    // known, and the root is deleted last. Clearing the name maker also drops NextPlantedName,
    // whose list is a local of the test that installed it.
    ClosePluginLibraries();
    SetPluginCopyNameMaker(nullptr);
    ResetPluginCopyFolder();
    std::string command = "rm -rf '" + root + "'";
    (void)!system(command.c_str());
  }
  std::string root, home, program;
};

TEST_F(PluginLoaderTest, ExtractsLocksAndRemovesPrivateCopies) {
  // The loader uses this variable while it loads. Giving it a value first shows that the old value
  // is put back, not merely that the variable is removed.
  setenv("VQPLUGINPATH", "before", 1);
  // Two libraries of one file name get copies of their own.
  std::vector<uint8_t> first = ResourceFor("probe.so", VQ_PROBE_PLUGIN);
  std::vector<uint8_t> second = ResourceFor("probe.so", VQ_PROBE_PLUGIN);
  PluginSource sources[] = {{first.data(), first.size()}, {second.data(), second.size()}};
  std::string error;
  ASSERT_TRUE(LoadPluginLibraries(sources, 2, program, error)) << error;
  EXPECT_STREQ(getenv("VQPLUGINPATH"), "before");
  // Cleared again because another test expects the variable to be unset after loading.
  unsetenv("VQPLUGINPATH");

  LoadedPlugin* newest = LoadedPlugins();
  ASSERT_NE(newest, nullptr);
  ASSERT_NE(newest->next, nullptr);
  // The paths are copied out of the list because they are checked again after
  // ClosePluginLibraries.
  std::vector<std::string> copies;
  for (LoadedPlugin* plugin : {newest, newest->next}) {
    const std::string& copy = plugin->copyPath;
    // rfind with position 0 can match at the start alone, which makes it a prefix test. The
    // "_probe.so" compared below is the last 9 characters: a maker's name comes before the
    // underscore and the library's own name after it.
    ASSERT_EQ(copy.rfind(home + "/.tmpAppData/", 0), 0u) << copy;
    EXPECT_EQ(copy.substr(copy.size() - 9), "_probe.so");
    EXPECT_EQ(Probe<int (*)()>(plugin, "probe_calls")(), 1);
    EXPECT_EQ(Probe<int (*)()>(plugin, "probe_resolved")(), 1);
    EXPECT_EQ(std::string(Probe<const char* (*)()>(plugin, "probe_path")()), copy);
    // Another holder of the file cannot take the lock.
    int fd = open(copy.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock locks belong to an open file description, so a second open of the same file conflicts
    // even within one process. LOCK_NB makes the attempt fail at once instead of waiting for the
    // loader to let go.
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
    copies.push_back(copy);
  }
  EXPECT_NE(copies[0], copies[1]);
  struct stat st;
  // lstat does not follow links, so the mode checked is that of the folder entry itself. The mask
  // 0777 drops the file type bits and leaves the permissions.
  ASSERT_EQ(lstat((home + "/.tmpAppData").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ClosePluginLibraries();
  for (const std::string& copy : copies) EXPECT_NE(access(copy.c_str(), F_OK), 0) << copy;
  // The folder this process made goes too once it is empty.
  EXPECT_NE(access((home + "/.tmpAppData").c_str(), F_OK), 0);
}

TEST_F(PluginLoaderTest, UsesTheLibraryBesideTheProgramWhereItLies) {
  std::string beside = program + "/probe.so";
  std::string command = std::string("cp '") + VQ_PROBE_PLUGIN + "' '" + beside + "'";
  ASSERT_EQ(system(command.c_str()), 0);
  std::vector<uint8_t> resource = ResourceFor("probe.so", VQ_PROBE_PLUGIN);
  PluginSource source{resource.data(), resource.size()};
  std::string error;
  ASSERT_TRUE(LoadPluginLibraries(&source, 1, program, error)) << error;
  LoadedPlugin* plugin = LoadedPlugins();
  // An empty copyPath together with lockFd -1 marks a library used in place: there is no copy to
  // remove and no lock to release.
  EXPECT_EQ(plugin->copyPath, "");
  EXPECT_EQ(plugin->lockFd, -1);
  EXPECT_EQ(std::string(Probe<const char* (*)()>(plugin, "probe_path")()), beside);
  // The variable was unset before the load, and restoring it means unsetting it again, not leaving
  // an empty string.
  EXPECT_EQ(getenv("VQPLUGINPATH"), nullptr);
  ClosePluginLibraries();
  EXPECT_EQ(access(beside.c_str(), F_OK), 0);  // never removed
}

// A file planted at the next copy name (here a link to a file of the user) is
// neither followed nor reused: another name is taken.
std::vector<std::string>* gNames = nullptr;
// Hands out the names in order and removes each one, so the list must hold at least as many names
// as the loader asks for; front() on an empty vector is undefined.
std::string NextPlantedName() {
  std::string name = gNames->front();
  gNames->erase(gNames->begin());
  return name;
}

TEST_F(PluginLoaderTest, NeverWritesThroughAPlantedLink) {
  // Asking for the folder first creates it, so that the link can be planted there before the
  // loader makes its copy.
  std::string folder = PluginCopyFolder();
  ASSERT_EQ(folder, home + "/.tmpAppData");
  std::string target = root + "/precious";
  // The temporary stream closes at the end of the statement, so "keep" is in the file before the
  // loader runs.
  std::ofstream(target) << "keep";
  ASSERT_EQ(symlink(target.c_str(), (folder + "/planted_probe.so").c_str()), 0);
  // The first name leads to planted_probe.so, which already exists as a link, so the loader must
  // ask again and ends with fresh_probe.so.
  std::vector<std::string> names = {"planted", "fresh"};
  gNames = &names;
  SetPluginCopyNameMaker(NextPlantedName);
  std::vector<uint8_t> resource = ResourceFor("probe.so", VQ_PROBE_PLUGIN);
  PluginSource source{resource.data(), resource.size()};
  std::string error;
  ASSERT_TRUE(LoadPluginLibraries(&source, 1, program, error)) << error;
  EXPECT_EQ(LoadedPlugins()->copyPath, folder + "/fresh_probe.so");
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep");
  // The link is the test's own file and not one of the loader's copies, so the test takes it away
  // itself.
  unlink((folder + "/planted_probe.so").c_str());
}

TEST_F(PluginLoaderTest, ChoosesOnlyAPrivateCopyFolder) {
  struct {
    const char* what;
    void (*plant)(const std::string& home, const std::string& root);
  } cases[] = {
      {"a link", [](const std::string& h, const std::string& r) {
         // The link's target is a directory with mode 0700, so being a link is the one thing that
         // rules this folder out.
         mkdir((r + "/elsewhere").c_str(), 0700);
         (void)!symlink((r + "/elsewhere").c_str(), (h + "/.tmpAppData").c_str());
       }},
      {"group-writable", [](const std::string& h, const std::string&) {
         mkdir((h + "/.tmpAppData").c_str(), 0700);
         // The mode is set with chmod because the one given to mkdir is reduced by the umask,
         // which commonly strips the very write bit this case needs.
         chmod((h + "/.tmpAppData").c_str(), 0770);
       }},
      {"world-writable", [](const std::string& h, const std::string&) {
         mkdir((h + "/.tmpAppData").c_str(), 0700);
         chmod((h + "/.tmpAppData").c_str(), 0707);
       }},
  };
  for (const auto& c : cases) {
    // Removes what the previous row planted. For a link, rm -rf deletes the link and not its
    // target, so the elsewhere directory is named as well.
    std::string command = "rm -rf '" + home + "/.tmpAppData' '" + root + "/elsewhere'";
    (void)!system(command.c_str());
    c.plant(home, root);
    // The choice is remembered, so without this reset the next call could return the folder of the
    // previous row.
    ResetPluginCopyFolder();
    bool created = false;
    std::string folder = PluginCopyFolder(&created);
    EXPECT_EQ(folder.rfind("/tmp/vqplugins.", 0), 0u) << c.what << ": " << folder;
    EXPECT_TRUE(created);
    // The fallback folder lies outside the test's root, where the removal in TearDown would not
    // reach it.
    rmdir(folder.c_str());
  }
  // A private folder that is already there is used, and what the user keeps in it stays.
  std::string command = "rm -rf '" + home + "/.tmpAppData'";
  (void)!system(command.c_str());
  mkdir((home + "/.tmpAppData").c_str(), 0700);
  std::ofstream(home + "/.tmpAppData/mine") << "x";
  ResetPluginCopyFolder();
  // Starts as true so that the false expected below has to come from the call.
  bool created = true;
  EXPECT_EQ(PluginCopyFolder(&created), home + "/.tmpAppData");
  EXPECT_FALSE(created);
  std::vector<uint8_t> resource = ResourceFor("probe.so", VQ_PROBE_PLUGIN);
  PluginSource source{resource.data(), resource.size()};
  std::string error;
  ASSERT_TRUE(LoadPluginLibraries(&source, 1, program, error)) << error;
  ClosePluginLibraries();
  EXPECT_EQ(access((home + "/.tmpAppData/mine").c_str(), F_OK), 0);
}

TEST_F(PluginLoaderTest, ReportsALibraryThatCannotBeLoaded) {
  std::vector<uint8_t> noMain = ResourceFor("nomain.so", VQ_NO_MAIN_PLUGIN);
  // The length byte 5 takes "x.soo" as the name and leaves "not elf" as the library. The copy can
  // be written but not loaded, and its path, ending in "_x.soo", appears in the error.
  std::vector<uint8_t> notElf = {5, 'x', '.', 's', 'o', 'o', 'n', 'o', 't', ' ', 'e', 'l', 'f'};
  // The length byte 2 gives the name "..", which is refused as a file name; the message shows it
  // in quotes.
  std::vector<uint8_t> badName = {2, '.', '.', 'x'};
  struct {
    const std::vector<uint8_t>* resource;
    const char* errorPart;
  } cases[] = {{&noMain, "VORNPluginMain"}, {&notElf, "_x.soo"}, {&badName, "\"..\""}};
  for (const auto& c : cases) {
    PluginSource source{c.resource->data(), c.resource->size()};
    std::string error;
    EXPECT_FALSE(LoadPluginLibraries(&source, 1, program, error)) << c.errorPart;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
  // The copies of the failed libraries are removed with the others.
  std::vector<std::string> copies;
  // Failed libraries stay in the list while they have a copy to remove. The one without an entry
  // point and the one that is no library account for the two expected at least.
  for (LoadedPlugin* plugin = LoadedPlugins(); plugin; plugin = plugin->next)
    if (!plugin->copyPath.empty()) copies.push_back(plugin->copyPath);
  EXPECT_GE(copies.size(), 2u);
  ClosePluginLibraries();
  for (const std::string& copy : copies) EXPECT_NE(access(copy.c_str(), F_OK), 0) << copy;
}

bool PrintAlert(const RuntimeErrorReport& report) {
  // The death test matches its pattern against the child's standard error, so the alert has to be
  // written there.
  fprintf(stderr, "alert: %s", report.message.c_str());
  return true;
}

// The second of three image plug-ins failing: the process ends with status 1
// and the first one's copy, with the folder made for it, is removed.
TEST_F(PluginLoaderTest, AFailingImagePluginEndsTheProcess) {
  std::vector<uint8_t> first = ResourceFor("probe.so", VQ_PROBE_PLUGIN);
  std::vector<uint8_t> second = ResourceFor("nomain.so", VQ_NO_MAIN_PLUGIN);
  std::vector<uint8_t> third = ResourceFor("probe.so", VQ_PROBE_PLUGIN);
  // The statement runs in a child process, so the hook, the added resources and the loaded
  // libraries leave this process untouched. If LoadPlugins returned, exit(0) would end the child
  // with the wrong status and the test would fail. The TEXT resource between the plug-ins must not
  // be taken for one.
  EXPECT_EXIT(
      {
        SetRuntimeErrorAlertHook(PrintAlert);
        ResourceManager& resources = TheResourceManager();
        resources.AddResource(FourCharCode("VQPl"), 128, first.data(), int32_t(first.size()), 0);
        resources.AddResource(FourCharCode("TEXT"), 128, "x", 1, 0);
        resources.AddResource(FourCharCode("VQPl"), 129, second.data(), int32_t(second.size()), 0);
        resources.AddResource(FourCharCode("VQPl"), 130, third.data(), int32_t(third.size()), 0);
        LoadPlugins();
        exit(0);
      },
      ::testing::ExitedWithCode(1), "cannot be installed.*VORNPluginMain");
  // The files are shared with the child, so the parent can see that the folder was removed before
  // the process ended.
  EXPECT_NE(access((home + "/.tmpAppData").c_str(), F_OK), 0);
}

}  // namespace plugin_loader_i386_test
