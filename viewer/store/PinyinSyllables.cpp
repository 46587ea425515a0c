/*
 * Answers whether letters are a whole toneless syllable, or the start of one, by binary search in
 * a sorted list that is built once from a single space-separated string. isSyllable and
 * startsSyllable both take the first entry not less than the letters. Every entry that begins with
 * a prefix sorts at or after that prefix, and before any larger entry that does not, so that first
 * entry alone decides.
 */
#include "PinyinSyllables.h"


#include <algorithm>
#include <string_view>
#include <vector>

namespace PinyinSyllables {

namespace {

// Single spaces between syllables and none at the end; the split below would turn a doubled space
// into an empty entry.
constexpr const char *Listed =
    "a ai an ang ao "
    "ba bai ban bang bao bei ben beng bi bian biang biao bie bin bing bo bu "
    "ca cai can cang cao ce cei cen ceng cha chai chan chang chao che chen cheng chi chong chou chu chua chuai "
    "chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo "
    "da dai dan dang dao de dei den deng di dia dian diao die ding diu dong dou du duan dui dun duo "
    "e ei en eng er "
    "fa fan fang fei fen feng fiao fo fou fu "
    "ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang gui gun guo "
    "ha hai han hang hao he hei hen heng hm hng hong hou hu hua huai huan huang hui hun huo "
    "ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun "
    "ka kai kan kang kao ke kei ken keng kong kou ku kua kuai kuan kuang kui kun kuo "
    "la lai lan lang lao le lei leng li lia lian liang liao lie lin ling liu lo long lou lu luan lue lun luo "
    "m ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo mou mu "
    "n na nai nan nang nao ne nei nen neng ng ni nian niang niao nie nin ning niu nong nou nu nuan nue nun nuo "
    "o ou "
    "pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu "
    "qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun "
    "ran rang rao re ren reng ri rong rou ru rua ruan rui run ruo "
    "sa sai san sang sao se sen seng sha shai shan shang shao she shei shen sheng shi shou shu shua shuai "
    "shuan shuang shui shun shuo si song sou su suan sui sun suo "
    "ta tai tan tang tao te tei teng ti tian tiao tie ting tong tou tu tuan tui tun tuo "
    "wa wai wan wang wei wen weng wo wu "
    "xi xia xian xiang xiao xie xin xing xiong xiu xu xuan xue xun "
    "ya yai yan yang yao ye yi yin ying yo yong you yu yuan yue yun "
    "za zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhei zhen zheng zhi zhong zhou zhu zhua "
    "zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu zuan zui zun zuo";

// Sorted, so that the syllables starting with some letters stand together.
const std::vector<std::string_view> &syllables()
{
    // Built on the first call; a function-local static is initialised once, even when several
    // threads call at the same time.
    static const std::vector<std::string_view> list = [] {
        std::vector<std::string_view> words;
        const std::string_view all(Listed);
        for (size_t at = 0; at < all.size();) {
            // Past the last word find gives npos, which is clamped to the size, so the last word
            // is taken whole.
            const size_t end = std::min(all.find(' ', at), all.size());
            words.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        // lower_bound needs std::string_view order, and the sort ensures it whatever order the
        // text is in.
        std::sort(words.begin(), words.end());
        return words;
    }();
    return list;
}

std::vector<std::string_view>::const_iterator firstNotBefore(std::string_view letters)
{
    const auto &list = syllables();
    return std::lower_bound(list.begin(), list.end(), letters);
}

} // namespace

bool isSyllable(QByteArrayView letters)
{
    const std::string_view wanted(letters.data(), size_t(letters.size()));
    const auto it = firstNotBefore(wanted);
    // Empty letters land on the first entry, which is not empty, so they are never a syllable.
    return it != syllables().end() && *it == wanted;
}

bool startsSyllable(QByteArrayView letters)
{
    const std::string_view wanted(letters.data(), size_t(letters.size()));
    const auto it = firstNotBefore(wanted);
    // Empty letters are refused outright, since every entry starts with the empty string. "zho"
    // lands on "zhong" and is a start; "zv" lands on "zong" and is not.
    return !wanted.empty() && it != syllables().end() && it->substr(0, wanted.size()) == wanted;
}

} // namespace PinyinSyllables
