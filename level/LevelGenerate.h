#pragma once
#include "level/NoteObjectType.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The level file's cell codes: long names of tile kinds and their short codes.
class LevelGenerate {
public:
    using CodeTable = std::vector<std::pair<std::string, std::string>>;

    // Long name to file code, in table order.
    static const CodeTable& exportEnumDataStringDictionary();
    static void InitDictionary() { (void)exportEnumDataStringDictionary(); }

    // The code of a long name, or the name itself.
    static std::string EnumStringDataToExportData(const std::string& enumString);
    // The long name of the first entry whose code is `data`, or `data` itself.
    static std::string ExportDataToEnumStringData(const std::string& data);
    // Decodes a long name; false for text that names nothing. The outputs
    // start as "N", no element, no shape and size -1.
    static bool TryParseTileEnumData(std::string_view stringData, std::string& stringAction, NoteObjectType& element,
                                     std::string& stringShape, int& size);
};
