#include "app/crawl.h"

#include <gtest/gtest.h>

namespace deckfetch::app {
namespace {

TEST(ListingAddress, EveryCategoryOpensItsOwnListing) {
  // Written out entry by entry: a slug or section swapped between two
  // entries downloads the wrong category.
  const char* const expected[] = {
      "/moban/jianjie//ppt_jianjie_1.html",  // 1 简洁模板
      "/moban/danya//ppt_danya_1.html",  // 2 淡雅模板
      "/moban/shangwu//ppt_shangwu_1.html",  // 3 商务模板
      "/moban/yishu//ppt_yishu_1.html",  // 4 艺术设计
      "/moban/katong//ppt_katong_1.html",  // 5 卡通动漫
      "/moban/aiqing//ppt_aiqing_1.html",  // 6 浪漫爱情
      "/moban/jianzhu//ppt_jianzhu_1.html",  // 7 建筑模板
      "/moban/gudian//ppt_gudian_1.html",  // 8 古典模板
      "/moban/shishang//ppt_shishang_1.html",  // 9 时尚模板
      "/moban/ziran//ppt_ziran_1.html",  // 10 自然风景
      "/moban/renwu//ppt_renwu_1.html",  // 11 人物模板
      "/moban/zhiwu//ppt_zhiwu_1.html",  // 12 植物模板
      "/moban/liti//ppt_liti_1.html",  // 13 微立体模板
      "/moban/zhongguofeng//ppt_zhongguofeng_1.html",  // 14 中国风模板
      "/moban/keji//ppt_keji_1.html",  // 15 科技模板
      "/moban/jiaoyu//ppt_jiaoyu_1.html",  // 16 教育培训
      "/moban/canyin//ppt_canyin_1.html",  // 17 餐饮美食
      "/moban/jingji//ppt_jingji_1.html",  // 18 金融理财
      "/moban/tiyu//ppt_tiyu_1.html",  // 19 体育运动
      "/moban/dangzheng//ppt_dangzheng_1.html",  // 20 党政模板
      "/moban/junshi//ppt_junshi_1.html",  // 21 军事模板
      "/moban/lvyou//ppt_lvyou_1.html",  // 22 旅游旅行
      "/moban/yixue//ppt_yixue_1.html",  // 23 医学医疗
      "/moban/qiche//ppt_qiche_1.html",  // 24 汽车交通
      "/moban/gongye//ppt_gongye_1.html",  // 25 工业模板
      "/moban/jixie//ppt_jixie_1.html",  // 26 机械模板
      "/moban/meirong//ppt_meirong_1.html",  // 27 美容行业
      "/moban/fangdichan//ppt_fangdichan_1.html",  // 28 房地产模板
      "/xiazai/zongjie//ppt_zongjie_1.html",  // 29 工作总结
      "/xiazai/huibao//ppt_huibao_1.html",  // 30 工作汇报
      "/xiazai/jihua//ppt_jihua_1.html",  // 31 工作计划
      "/xiazai/rongzi//ppt_rongzi_1.html",  // 32 商业融资
      "/xiazai/dabian//ppt_dabian_1.html",  // 33 毕业答辩
      "/xiazai/shuzhi//ppt_shuzhi_1.html",  // 34 述职报告
      "/xiazai/jianli//ppt_jianli_1.html",  // 35 个人简历
      "/xiazai/jianli//ppt_jianli_1.html",  // 36 个人简历
      "/xiazai/jieshao//ppt_jieshao_1.html",  // 37 自我介绍
      "/xiazai/gongsi//ppt_gongsi_1.html",  // 38 公司简介
      "/xiazai/peixun//ppt_peixun_1.html",  // 39 培训ppt
      "/xiazai/fenxi//ppt_fenxi_1.html",  // 40 分析报告
      "/xiazai/kejian//ppt_kejian_1.html",  // 41 公开课PPT
      "/xiazai/donghua//ppt_donghua_1.html",  // 42 ppt动画
      "/xiazai/huiben//ppt_huiben_1.html",  // 43 绘本故事
      "/moban/xinnian//ppt_xinnian_1.html",  // 44 新年春节
      "/moban/laodongjie//ppt_laodongjie_1.html",  // 45 劳动节
      "/moban/qingmingjie//ppt_qingmingjie_1.html",  // 46 清明节
      "/moban/jiandangjie//ppt_jiandangjie_1.html",  // 47 建党节
      "/moban/duanwujie//ppt_duanwujie_1.html",  // 48 端午节
      "/moban/muqinjie//ppt_muqinjie_1.html",  // 49 母亲节
      "/moban/shengdanjie//ppt_shengdanjie_1.html",  // 50 圣诞节
      "/moban/qingrenjie//ppt_qingrenjie_1.html",  // 51 情人节
      "/moban/guoqingjie//ppt_guoqingjie_1.html",  // 52 国庆节
      "/moban/zhongqiujie//ppt_zhongqiujie_1.html",  // 53 中秋节
      "/moban/ertongjie//ppt_ertongjie_1.html",  // 54 儿童节
      "/moban/jiaoshijie//ppt_jiaoshijie_1.html",  // 55 教师节
      "/moban/ganenjie//ppt_ganenjie_1.html",  // 56 感恩节
      "/moban/funvjie//ppt_funvjie_1.html",  // 57 妇女节
      "/moban/shengri//ppt_shengri_1.html",  // 58 生日祝福
      "/xiazai/nianhui//ppt_nianhui_1.html",  // 59 年会盛典
      "/xiazai/huiben//ppt_huiben_1.html",  // 60 其他节日
  };
  ASSERT_EQ(std::size(expected), catalogue.size());
  for (size_t i = 0; i < catalogue.size(); ++i) {
    SCOPED_TRACE(catalogue[i].number);
    EXPECT_EQ(static_cast<int>(i + 1), catalogue[i].number);
    EXPECT_EQ(std::string("http://h") + expected[i], listing_address("http://h", catalogue[i], 1));
  }
}

TEST(ListingAddress, WritesThePageNumberWithoutLeadingZeros) {
  EXPECT_EQ("http://h/moban/jianjie//ppt_jianjie_3.html", listing_address("http://h", catalogue[0], 3));
  EXPECT_EQ("http://h/xiazai/huiben//ppt_huiben_18446744073709551615.html",
            listing_address("http://h", catalogue[59], UINT64_MAX));
}

}  // namespace
}  // namespace deckfetch::app
