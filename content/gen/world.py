"""Names and hand-set data of the game's world: masters, generals, cities and items.

Everything here is invented for this game. make_content.py turns it into the UTF-8 text sources
under content/text/ (committed); the build converts those to Big5.
"""

TITLE = "燈路天下"

# Masters 0-11 (their own general has the same number). 0-2 are the story masters, 0-6 the
# kings of the free game. Masters 12-15 exist in the table but no stage defines them.
MASTERS = [
    # name, fame, luck, personality, description of the king (free game)
    ("燈遠行", 30, 60, 0, "提燈走遍北境的旅人，仁厚重義，麾下將士多是路上結識的同伴。"),
    ("硯秋霜", 35, 55, 3, "書院出身的女城主，精於計謀與理財，以一方硯台治理三座城。"),
    ("棠鐵衣", 40, 50, 6, "鐵甲商隊的首領，兵強馬壯，最愛以兵力壓服對手。"),
    ("岑照夜", 25, 65, 1, "守夜人之長，熟知每條夜路，運氣向來比別人好一些。"),
    ("檀千帆", 30, 50, 8, "河港的船主，金銀如流水，擅長以錢財收買人心。"),
    ("璃青崖", 20, 55, 4, "山中隱士下山爭雄，身邊謀士雖少卻個個奇才。"),
    ("鐸赤原", 45, 45, 10, "草原上的鐵騎之主，性如烈火，聲名遠播。"),
    ("綾曉月", 30, 55, 2, ""),
    ("霓紫嵐", 35, 50, 7, ""),
    ("瀾滄舟", 40, 50, 9, ""),
    ("蘅碧湖", 30, 60, 11, ""),
    ("巽長風", 50, 45, 5, ""),
]

# Surnames of this world only, so that no name can be a historical figure's.
SURNAMES = list("燈硯霜瀾棠蘅檀璃箏鐸綾霓巽汀燭鈴笛弦琥珀翡翠瑤琅")
GIVEN = list("遠行秋夜帆崖原曉月嵐舟湖風星河松雲川石泉楓柳雪影光明寒歌琴劍羽翎峰谷")
GIVEN2 = list("青白玄朱丹素清寧和安平飛騰鳴策霖")

CITY_NAMES = [
    "明燈城", "青石關", "柳渡口", "霜橋鎮", "星河城", "松風堡", "雲川郡", "白沙港",
    "赤岩城", "寒泉鎮", "楓林郡", "金鈴城", "翠谷關", "鐵爐堡", "長亭驛", "落雁城",
    "玉簾鎮", "銀杏郡", "蒼梧城", "望海港", "燕回關", "紫煙城", "靈溪鎮", "飛瀑郡",
    "石鼓城", "綠蘿堡", "晴川驛", "碧波港", "雙塔城", "鹿鳴鎮", "北斗郡", "南燭城",
    "東籬堡", "西陵關", "龍脊城", "鳳棲鎮", "虎丘郡", "鶴亭城", "梅雪堡", "竹影驛",
    "蘭舟港", "菊坡鎮", "桃源郡", "杏花城", "荷塘鎮", "桂香堡", "蓮心城", "葦岸港",
    "沙丘鎮", "風鈴城", "月牙關", "日晷城", "雷鳴堡", "霧隱鎮", "雨巷郡", "冰湖城",
    "火山堡", "鏡湖鎮", "鐘樓城", "鼓山郡", "燈塔港", "古道驛", "新田鎮", "老槐城",
]

MAP_NAMES = [
    "燈火平原", "雙河之地", "北境雪路", "千帆水鄉", "赤原草海", "青崖群山", "長亭古道",
    "星河盆地", "霧隱森林", "金鈴商路", "雙塔關隘", "東海諸港", "燈路全境",
]
