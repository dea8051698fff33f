// The tpi_ family is exported from libVeltoCocoa with C linkage.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

extern "C" int tpi_c_api_roundtrip(char *buf);

namespace {

TEST(TpiExport, UsableFromC)
{
    char buf[32];
    EXPECT_EQ(tpi_c_api_roundtrip(buf), 10);
    EXPECT_STREQ(buf, "VELTO-16-3");
}

TEST(TpiExport, EveryNameIsExportedByTheSharedLibrary)
{
    const char *names[] = {
        "_tpi_ctype",     "tpi_memcpy",      "tpi_memmove", "tpi_memchr",     "tpi_memcmp",  "tpi_memset",
        "tpi_min",        "tpi_max",         "tpi_swaps",   "tpi_swapl",      "tpi_toupper", "tpi_tolower",
        "tpi_basedigit",  "tpi_strtoul",     "tpi_strcat",  "tpi_strncat",    "tpi_strcpy",  "tpi_strncpy",
        "tpi_strlwr",     "tpi_strupr",      "tpi_strlen",  "tpi_strnlen",    "tpi_strcmp",  "tpi_strncmp",
        "tpi_strcasecmp", "tpi_strncasecmp", "tpi_strspn",  "tpi_strpbrk",    "tpi_strchr",  "tpi_strrchr",
        "tpi_strstr",     "tpi_vsprintf",    "tpi_sprintf", "tpi_sprintf255",
    };
    // Look the names up in the library itself: a program's own copy of a
    // data symbol would otherwise be found first.
    void *lib = dlopen("libVeltoCocoa.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char *name : names) {
        void *sym = dlsym(lib, name);
        ASSERT_NE(sym, nullptr) << name;
        Dl_info info{};
        ASSERT_NE(dladdr(sym, &info), 0) << name;
        ASSERT_NE(info.dli_fname, nullptr) << name;
        EXPECT_NE(std::string(info.dli_fname).find("libVeltoCocoa.so"), std::string::npos)
            << name << " found in " << info.dli_fname;
    }
    dlclose(lib);
}

}  // namespace
