#pragma once
// Every sample the benchmarks take, by measure, and the closing table of
// ratios against the figures each is judged by.

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen::bench {

// The measures, named as their benchmarks are. Times are in seconds.
namespace measure {
inline constexpr std::string_view floor = "kdf/floor_200000_dependent_compressions";
inline constexpr std::string_view generate_key = "kdf/generate_key";
inline constexpr std::string_view sha_extensions_way = "kdf/way_sha_extensions";
inline constexpr std::string_view openssl_contexts_way = "kdf/way_openssl_contexts";
inline constexpr std::string_view pkcs5 = "kdf/PKCS5_PBKDF2_HMAC";
// Several keys at once, each sample the time of one run over its keys.
inline constexpr std::string_view sha_extensions_pair_way = "kdf/way_sha_extensions_pair_per_key";
inline constexpr std::string_view avx2_lanes_way = "kdf/way_avx2_lanes_per_key";
inline constexpr std::string_view avx512_lanes_way = "kdf/way_avx512_lanes_per_key";
// The same ways, each call paired with a floor chain timed beside it; the
// pair's ratio is a sample of its own, steadier than a ratio of medians on a
// machine whose speed comes and goes.
inline constexpr std::string_view sha_extensions_pair_over_floor =
    "kdf/way_sha_extensions_pair_per_key:over_floor";
inline constexpr std::string_view avx2_lanes_over_floor = "kdf/way_avx2_lanes_per_key:over_floor";
inline constexpr std::string_view avx512_lanes_over_floor =
    "kdf/way_avx512_lanes_per_key:over_floor";
inline constexpr std::string_view derive_keys_16 = "kdf/derive_keys_16_per_key";
inline constexpr std::string_view derive_keys_2 = "kdf/derive_keys_2_per_key";

inline constexpr std::string_view evp_encrypt_stream = "in_memory/EVP_aes_256_cbc_one_stream";
inline constexpr std::string_view interleaved_aes_ni = "in_memory/cbc_interleaved_aes_ni_4";
inline constexpr std::string_view interleaved_vaes = "in_memory/cbc_interleaved_vaes_8";

inline constexpr std::string_view tmpfs_encrypt = "tmpfs/encrypt_file";
inline constexpr std::string_view tmpfs_decrypt = "tmpfs/decrypt_file";
inline constexpr std::string_view evp_encrypt = "in_memory/EVP_aes_256_cbc_encrypt";
inline constexpr std::string_view evp_decrypt = "in_memory/EVP_aes_256_cbc_decrypt";
inline constexpr std::string_view disk_encrypt = "disk/encrypt_file";
inline constexpr std::string_view disk_decrypt = "disk/decrypt_file";
inline constexpr std::string_view disk_dd = "disk/dd_conv_fsync";
inline constexpr std::string_view tmpfs_input_output = "tmpfs/read_write_publish_without_cipher";

inline constexpr std::string_view peak_memory = "memory/peak_rss_growth";
inline constexpr std::string_view encrypt_growth = "memory/encrypt_peak_growth_mib";
inline constexpr std::string_view decrypt_growth = "memory/decrypt_peak_growth_mib";

// Each folder run is paired with as many generate_key calls timed just
// before it, and the pair's ratio is a sample of its own ("...:over_keys"),
// so that a machine whose speed drifts does not skew the comparison.
inline constexpr std::string_view keys_for_folder = "folder/generate_key_per_file";
inline constexpr std::string_view disk_folder_encrypt = "folder/disk/encrypt_folder";
inline constexpr std::string_view disk_folder_decrypt = "folder/disk/decrypt_folder";
inline constexpr std::string_view tmpfs_folder_encrypt = "folder/tmpfs/encrypt_folder";
inline constexpr std::string_view tmpfs_folder_decrypt = "folder/tmpfs/decrypt_folder";
inline constexpr std::string_view disk_folder_encrypt_ratio =
    "folder/disk/encrypt_folder:over_keys";
inline constexpr std::string_view disk_folder_decrypt_ratio =
    "folder/disk/decrypt_folder:over_keys";
inline constexpr std::string_view tmpfs_folder_encrypt_ratio =
    "folder/tmpfs/encrypt_folder:over_keys";
inline constexpr std::string_view tmpfs_folder_decrypt_ratio =
    "folder/tmpfs/decrypt_folder:over_keys";
inline constexpr std::string_view openssl_tool = "folder/disk/openssl_enc_per_file";

// Folders through batches and the same files one at a time, per file, and
// each sample's ratio of the two.
inline constexpr std::string_view batch_small_encrypt = "batch/disk/small_files_encrypt";
inline constexpr std::string_view batch_small_decrypt = "batch/disk/small_files_decrypt";
inline constexpr std::string_view batch_photos_encrypt = "batch/disk/photos_encrypt";
inline constexpr std::string_view batch_photos_decrypt = "batch/disk/photos_decrypt";
inline constexpr std::string_view alone_small_encrypt = "batch/disk/small_files_encrypt:alone";
inline constexpr std::string_view alone_small_decrypt = "batch/disk/small_files_decrypt:alone";
inline constexpr std::string_view alone_photos_encrypt = "batch/disk/photos_encrypt:alone";
inline constexpr std::string_view alone_photos_decrypt = "batch/disk/photos_decrypt:alone";
inline constexpr std::string_view batch_small_encrypt_ratio =
    "batch/disk/small_files_encrypt:over_alone";
inline constexpr std::string_view batch_small_decrypt_ratio =
    "batch/disk/small_files_decrypt:over_alone";
inline constexpr std::string_view batch_photos_encrypt_ratio =
    "batch/disk/photos_encrypt:over_alone";
inline constexpr std::string_view batch_photos_decrypt_ratio =
    "batch/disk/photos_decrypt:over_alone";

// Making small files durable, per file.
inline constexpr std::string_view durable_fsync_each = "durability/disk/fsync_each";
inline constexpr std::string_view durable_batched =
    "durability/disk/sync_file_range_then_fdatasync_each";

// 2,000 small files in 40 folders, in folders of 5 and in one, per file,
// and each sample's ratio to the keys derived 16 at a time plus a plain copy
// of the files.
inline constexpr std::string_view tree_encrypt = "tree/ram/forty_folders_encrypt";
inline constexpr std::string_view flat_encrypt = "tree/ram/one_folder_encrypt";
inline constexpr std::string_view tree_encrypt_ratio = "tree/ram/forty_folders_encrypt:over_limit";
inline constexpr std::string_view small_folders_encrypt = "tree/ram/folders_of_five_encrypt";
inline constexpr std::string_view small_folders_encrypt_ratio =
    "tree/ram/folders_of_five_encrypt:over_limit";
inline constexpr std::string_view flat_encrypt_ratio = "tree/ram/one_folder_encrypt:over_limit";

inline constexpr std::string_view folder_batch_growth = "memory/folder_batch_peak_growth_mib";
inline constexpr std::string_view folder_batch_extra = "memory/folder_batch_over_encrypt_file_mib";
// A run's whole resident peak while it walks many files, in MiB.
inline constexpr std::string_view walk_one_folder_peak = "memory/walk_one_folder_peak_mib";
inline constexpr std::string_view walk_many_folders_peak = "memory/walk_many_folders_peak_mib";
}  // namespace measure

class Results {
public:
    void add(std::string_view measure, double value);
    std::optional<double> median(std::string_view measure) const;
    std::optional<double> fastest(std::string_view measure) const;
    std::size_t sample_count(std::string_view measure) const;

private:
    std::map<std::string, std::vector<double>, std::less<>> samples_;
};

void print_summary(const Results& results, const std::string& setting, std::ostream& out);

}  // namespace quillfen::bench
