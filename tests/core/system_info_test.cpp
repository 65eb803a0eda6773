// System information: the number readers, the nvidia-smi and PowerShell readers, the
// rounding rules, the processor text and the JSON form.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/gpu_query.hpp"
#include "core/system_info.hpp"

namespace {

using namespace orvane::core;

// Turns a list of GPUs into one compact JSON array text, so a whole parse result is compared as
// one string.
std::string gpus_json(const std::vector<GpuInfo>& gpus) {
    Json list = Json::array();
    for (const auto& gpu : gpus) list.push_back(to_json(gpu));
    return list.dump();
}

// read_decimal takes an optional sign, digits with an optional point, and an optional exponent.
// Text out of range becomes infinity or zero rather than a refusal, while spaces, words, hex,
// commas and a lone point are refused.
TEST(SystemInfoNumbers, DecimalReaderTakesSignDigitsPointAndExponentOnly) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"512", 512.0}, {"+5", 5.0},    {"-2.5", -2.5}, {"1.", 1.0},      {".5", 0.5},     {"1e3", 1000.0},
        {"1E-2", 0.01}, {"2e+1", 20.0}, {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0.0}, {"e3", {}},
        {".", {}},      {"1e", {}},     {"1.2.3", {}},  {" 1", {}},       {"inf", {}},     {"nan", {}},
        {"0x10", {}},   {"", {}},       {"+-1", {}},    {"[N/A]", {}},    {"1,5", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_decimal(text), expected);
    }
    // read_unsigned32 allows a plus sign but no minus, fraction or exponent, and refuses
    // 4294967296, one past the largest 32-bit value.
    const std::pair<const char*, std::optional<std::uint32_t>> whole[] = {
        {"7", 7u},          {"+7", 7u}, {"4294967295", 4294967295u},
        {"4294967296", {}}, {"-1", {}}, {"7.5", {}},
        {"", {}},           {"+", {}},  {"++7", {}},
        {"1e2", {}},
    };
    for (const auto& [text, expected] : whole) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_unsigned32(text), expected);
    }
}

// A gigabyte here is 1024 MiB: 256 MiB is 0.25, which is 2.5 tenths, and rounding away from zero
// makes it 3 tenths, so 0.3, or -0.3 for the negative.
TEST(SystemInfoNumbers, TenthsRoundHalfAwayFromZero) {
    EXPECT_DOUBLE_EQ(mib_to_gb_tenths(256), 0.3);  // 0.25 away from zero
    EXPECT_DOUBLE_EQ(mib_to_gb_tenths(-256), -0.3);
    EXPECT_DOUBLE_EQ(mib_to_gb_tenths(24576), 24.0);
    EXPECT_DOUBLE_EQ(bytes_to_gb_tenths(1073741824.0), 1.0);

    SystemInfo info;
    // 1342177280 / 1073741824 = 1.25, which rounds up to 1.3 as above.
    set_memory_figures(info, 1342177280ull, 0);  // 1.25 GiB
    EXPECT_DOUBLE_EQ(info.total_mem_gb, 1.3);
    set_memory_figures(info, 1224065106ull, 493921239ull);  // 1.14 GiB, 0.46 GiB available
    EXPECT_DOUBLE_EQ(info.total_mem_gb, 1.1);
    EXPECT_DOUBLE_EQ(info.free_mem_gb, 0.5);
    // The used figure is 1224065106 - 493921239 = 730143867 bytes, about 0.68 GiB, which rounds to
    // 0.7.
    EXPECT_DOUBLE_EQ(info.used_mem_gb, 0.7);  // from the byte difference, not 1.1 - 0.5
}

// The brand is trimmed of white space, and blank or invalid UTF-8 text gives an empty model. Only
// a processor count of zero gives "Unknown CPU", whatever text comes with it.
TEST(SystemInfoProcessor, BrandIsTrimmedAndUnknownOnlyWithoutProcessors) {
    SystemInfo info;
    set_processor_figures(info, 8, "   Intel(R) Xeon(R) CPU @ 2.20GHz  ");
    EXPECT_EQ(info.cpu_model, "Intel(R) Xeon(R) CPU @ 2.20GHz");
    EXPECT_EQ(info.cpu_cores, 8u);
    set_processor_figures(info, 8, " \t ");
    EXPECT_EQ(info.cpu_model, "");
    // The lone 0xE9 byte makes the text invalid, and the model is left empty rather than decoded
    // with replacements.
    set_processor_figures(info, 8, "Intel\xE9 Core");  // not valid UTF-8
    EXPECT_EQ(info.cpu_model, "");
    set_processor_figures(info, 0, "ignored");
    EXPECT_EQ(info.cpu_model, "Unknown CPU");
    EXPECT_EQ(info.cpu_cores, 0u);
}

// Non-finite figures are written as null and a zero as 0.0; GPU members without a value also
// appear as null.
TEST(SystemInfoJson, CompactWithEveryMemberAndNonFiniteAsNull) {
    SystemInfo info;
    info.total_mem_gb = 31.3;
    info.free_mem_gb = std::numeric_limits<double>::quiet_NaN();
    info.used_mem_gb = std::numeric_limits<double>::infinity();
    info.cpu_model = "CPU";
    info.cpu_cores = 4;
    GpuInfo gpu;
    gpu.name = "G";
    gpu.vram_gb = std::numeric_limits<double>::infinity();
    gpu.used_vram_gb = 0.0;
    info.gpus.push_back(gpu);
    EXPECT_EQ(to_json(info).dump(),
              R"({"totalMemGB":31.3,"freeMemGB":null,"usedMemGB":null,"cpuModel":"CPU","cpuCores":4,)"
              R"("gpus":[{"name":"G","vramGB":null,"usedVramGB":0.0,"freeVramGB":null,"gpuUtilPercent":null}]})");
}

// The PowerShell text may be one object or an array, with white space around it. Adapters named
// like the remote display and virtual ones are dropped, and kept names are not trimmed.
TEST(VideoControllers, ReaderTakesNamedElementsAndTheirMemory) {
    struct Case {
        const char* text;
        const char* gpus;
    };
    // In the third case a missing, null or string AdapterRAM gives no figure; -1610612736 bytes is
    // -1.5 GiB, and 1.5e9 bytes is about 1.397 GiB, so 1.4. Elements without a string under the
    // exact key "Name" are skipped, as are non-objects. Text that is not valid JSON as a whole
    // gives an empty list.
    const Case cases[] = {
        {R"({"Name":"Adapter One","AdapterRAM":1073741824})",
         R"([{"name":"Adapter One","vramGB":1.0,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null}])"},
        {"\r\n [ {\"Name\":\"Microsoft Remote Display Adapter\",\"AdapterRAM\":0},"
         " {\"Name\":\"VIRTUAL thing\"}, {\"Name\":\"  Kept  \",\"AdapterRAM\":0} ] \r\n",
         R"([{"name":"  Kept  ","vramGB":0.0,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null}])"},
        {R"([{"Name":"A"},{"Name":"B","AdapterRAM":null},{"Name":"C","AdapterRAM":"4096"},)"
         R"({"Name":"D","AdapterRAM":-1610612736},{"Name":"E","AdapterRAM":1.5e9}])",
         R"([{"name":"A","vramGB":null,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null},)"
         R"({"name":"B","vramGB":null,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null},)"
         R"({"name":"C","vramGB":null,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null},)"
         R"({"name":"D","vramGB":-1.5,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null},)"
         R"({"name":"E","vramGB":1.4,"usedVramGB":null,"freeVramGB":null,"gpuUtilPercent":null}])"},
        {R"([{"Name":null,"AdapterRAM":1},{"AdapterRAM":1},{"name":"lower-case key"},{"Name":7},"text",[],null])",
         "[]"},
        {"", "[]"},
        {"   ", "[]"},
        {"not json", "[]"},
        {"{\"Name\":\"bad \xff bytes\"}", "[]"},
        {R"({"Name":"A"} trailing)", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gpus_json(parse_video_controllers(c.text)), c.gpus);
    }
}

// Lines go in one at a time. A comment line and a two-tab subsystem line are not matched, and the
// name found is the vendor name, a space, then the device name.
TEST(PciIds, LookupNamesTheDeviceWithinItsVendorsBlockOnly) {
    const std::vector<std::string_view> lines = {
        "# 10de  Not a vendor line",
        "10de  NVIDIA Corporation",
        "\t1e07  TU102",
        "\t\t2204 1454  A subsystem with the device's id",
        "\t2204  GA102 [GeForce RTX 3090]",
        "1234  Technical Corp.",
        "\t2204  Another vendor's device",
    };
    // Returns the name found and how many lines were fed before done() became true, which shows
    // where the lookup stops reading.
    const auto feed_all = [&](const char* vendor, const char* device) {
        PciIdsLookup lookup(vendor, device);
        std::optional<std::string> name;
        std::size_t fed = 0;
        for (const std::string_view line : lines) {
            // done() is checked before each line, so fed includes the line that finished the
            // lookup: the fifth, the device line, for 10de 2204.
            if (lookup.done()) break;
            ++fed;
            if (auto found = lookup.feed(line)) name = std::move(found);
        }
        return std::make_pair(name, fed);
    };
    EXPECT_EQ(
        feed_all("10de", "2204"),
        std::make_pair(std::optional<std::string>("NVIDIA Corporation GA102 [GeForce RTX 3090]"), std::size_t{5}));
    // The vendor's block ends at the next vendor line: no later device is taken.
    EXPECT_EQ(feed_all("10de", "9999"), std::make_pair(std::optional<std::string>(), std::size_t{6}));
    // For the last vendor all seven lines are read, since its device is on the final line.
    EXPECT_EQ(feed_all("1234", "2204"),
              std::make_pair(std::optional<std::string>("Technical Corp. Another vendor's device"), lines.size()));
    EXPECT_EQ(feed_all("abcd", "2204").first, std::nullopt);
}

}  // namespace
