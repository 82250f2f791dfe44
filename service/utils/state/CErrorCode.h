#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

// Closed set of failure codes reported through CErrorCode.
enum class EErrorCode : uint16_t {
    success = 0,
    io_error = 1,
    file_check_failed = 2,
    file_type_unsupported = 3,
    firmware_program_len_mismatch = 4,
    device_model_mismatch = 5,
    firmware_pcb_version_mismatch = 6,
    invalid_argument = 10,
    function_not_supported = 11,
    resource_quantity_limit_exceeded = 12,
    device_or_resource_busy = 13,
    backup_version_mismatch = 14,
    argument_out_of_domain = 15,
    resource_size_limit_exceeded = 16,
    file_and_device_mismatch = 51,
    file_corrupted = 52,
    file_too_large = 53,
    permission_denied = 54,
    no_space_on_device = 55,
    no_such_file_or_directory = 56,
    not_a_file = 57,
    not_a_directory = 58,
    system_status_exception = 59,
    operation_in_progress = 255,
    timed_out = 258,
    unknown = 65535,
};

// Error report that an operation fills through a reference argument.
class CErrorCode {
  public:
    // Every valid code with its text.
    static const std::unordered_map<uint16_t, std::string> VALID_EC_MAP;

    CErrorCode() = default;

    // Stores the code; a value outside the table is logged and stored as EErrorCode::unknown.
    // The texts are kept.
    CErrorCode& reset(EErrorCode code);
    // Success, both texts empty.
    CErrorCode& clear();

    EErrorCode code() const { return m_code; }
    bool isSuccess() const { return m_code == EErrorCode::success; }
    // Text of the stored code ("success", "invalid_argument", ...).
    const std::string& codeText() const;

    const std::string& message() const { return m_message; }
    const std::string& detail() const { return m_detail; }
    CErrorCode& setMessage(std::string text) {
        m_message = std::move(text);
        return *this;
    }
    CErrorCode& setDetail(std::string text) {
        m_detail = std::move(text);
        return *this;
    }

  private:
    EErrorCode m_code = EErrorCode::success;
    std::string m_message;
    std::string m_detail;
};
