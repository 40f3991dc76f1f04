// A whole file held in memory, always followed by one zero byte.
#pragma once

#include "picture/file_object.h"

#include <cstdint>

class DataFile final : public FileObject {
public:
    ~DataFile() override;
    bool IsKindOf(int typeId) const override { return typeId == kTypeDataFile; }

    // Reads the whole named file; on failure the object holds no data.
    [[nodiscard]] int Load() override;
    // Writes the data to the named file, replacing it only when all is written (an old file stays
    // intact on failure); 1 when there is no name.
    [[nodiscard]] int Save() override;

    std::uint8_t* GetData() { return data_; }
    const std::uint8_t* GetData() const { return data_; }
    std::uint32_t GetSize() const { return size_; }
    // Changes the size, keeping the leading bytes and zeroing the rest; 0 when memory runs out.
    int Resize(std::uint32_t newSize);

    // Files above this size are refused with "not enough memory" rather than read.
    static constexpr std::uint64_t kMaxSize = std::uint64_t{1} << 30;

private:
    friend DataFile* CreateDataFile();
    friend DataFile* CreateDataFile(const char* fileName);
    DataFile() = default;
    void FreeData();

    std::uint8_t* data_ = nullptr;
    std::uint32_t size_ = 0;
};

DataFile* CreateDataFile();
DataFile* CreateDataFile(const char* fileName);
