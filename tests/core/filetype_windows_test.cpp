// The marker files' class in the Windows class registry (run under Wine in CI).
// The class root is redirected to a key of the test's own, so the machine's
// registration is never touched.
#ifdef _WIN32

#include "platform/shell.h"

#include <gtest/gtest.h>
#include <optional>
#include <windows.h>

namespace {

// A key under the current user that this test owns. SetUp redirects the class root to it.
const wchar_t kTestRoot[] = L"Software\\StrongroomTest\\Classes";

class RegistryTest : public ::testing::Test {
  protected:
    // Deleting the tree first means every test starts from an empty class root, even after an
    // earlier run that was cut short. The override makes this process's class-root writes land
    // under m_root.
    void SetUp() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\StrongroomTest");
        ASSERT_EQ(::RegCreateKeyW(HKEY_CURRENT_USER, kTestRoot, &m_root), ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CLASSES_ROOT, m_root), ERROR_SUCCESS);
    }
    // The override is undone before the key is closed and the tree deleted, so nothing later
    // writes into a closed handle.
    void TearDown() override {
        ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        ::RegCloseKey(m_root);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\StrongroomTest");
    }

    // The value's text, or nothing when the key or value is missing.
    std::optional<std::wstring> Value(const wchar_t* key, const wchar_t* name) const {
        // Reads only string values into 512 wide characters. The size is in bytes, and key paths
        // are relative to m_root. A null name reads the key's default value.
        wchar_t data[512] = {};
        DWORD size = sizeof(data);
        DWORD type = 0;
        if (::RegGetValueW(m_root, key, name, RRF_RT_REG_SZ, &type, data, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return std::wstring(data);
    }

    static sr::platform::FileClass Markers(const wchar_t* executable, const char* text) {
        return {".kvlt", "kvltfile", text, executable, L"E:\\KestrelVaultExt\\Lock.ico"};
    }

    HKEY m_root = nullptr;
};

TEST_F(RegistryTest, FirstRegistrationWritesEveryValue) {
    ASSERT_FALSE(sr::platform::RegisterFileClass(Markers(L"E:\\KestrelVaultExt\\S.exe", "Tip")));
    EXPECT_EQ(Value(L".kvlt", nullptr), L"kvltfile");
    // The value exists as an empty string, which is what sets it apart from a missing value
    // (nullopt).
    EXPECT_EQ(Value(L"kvltfile", L"NeverShowExt"), L"");
    for (const wchar_t* name :
         {static_cast<const wchar_t*>(nullptr), L"InfoTip", L"QuickTip", L"TileInfo"})
        EXPECT_EQ(Value(L"kvltfile", name), L"Tip");
    EXPECT_EQ(Value(L"kvltfile\\DefaultIcon", nullptr), L"E:\\KestrelVaultExt\\Lock.ico");
    EXPECT_EQ(Value(L"kvltfile\\Shell\\Open\\Command", nullptr),
              L"\"E:\\KestrelVaultExt\\S.exe\" \"%1\"");
}

TEST_F(RegistryTest, LaterRegistrationRewritesOnlyIconAndCommand) {
    ASSERT_FALSE(sr::platform::RegisterFileClass(Markers(L"E:\\Old\\S.exe", "First text")));
    auto moved = Markers(L"F:\\New place\\S.exe", "Second text");
    moved.icon = L"F:\\New place\\Lock.ico";
    ASSERT_FALSE(sr::platform::RegisterFileClass(moved));
    // The first registration's text stays, while the icon and command follow the moved executable.
    EXPECT_EQ(Value(L"kvltfile", nullptr), L"First text");
    EXPECT_EQ(Value(L"kvltfile", L"InfoTip"), L"First text");
    EXPECT_EQ(Value(L"kvltfile\\DefaultIcon", nullptr), L"F:\\New place\\Lock.ico");
    EXPECT_EQ(Value(L"kvltfile\\Shell\\Open\\Command", nullptr),
              L"\"F:\\New place\\S.exe\" \"%1\"");
}

} // namespace

#endif
