"""The horse race's data: the four horses, the twenty cards (fifteen items, five chips) and what
the players say at the race field. make_content.py writes them through texts.write_all.

The horse names and the items' names stay in step with the pictures (content/art/horse_art.cpp
draws the same names on the table rows, the prize page and the card faces).
"""

# name, coat; the ratings come from the last three places (21, 38, 44, 49 points for places 1-4).
HORSES = [
    ("朱砂", "棗紅"),
    ("青驄", "青灰"),
    ("踏雪", "烏黑白蹄"),
    ("金鬃", "淡金"),
]
# The last three races, horse by horse: last place, place before, place before that.
PLACES = [(1, 2, 1), (3, 4, 2), (2, 1, 4), (4, 3, 3)]
POINTS = {1: 21, 2: 38, 3: 44, 4: 49}

# Card number: name (at most 12 characters), price, kind (0 bad, 1 good, 2 chip), strength,
# description (at most 33 characters). The rules read only the price; kind and strength are
# carried for the reader of the file.
CARDS = [
    ("劣等草料", 300, 0, 10, "餵牠吃劣等草料，這匹馬的賠率降一成。"),
    ("蚊蠅成群", 500, 0, 10, "蚊蠅擾得人馬不寧，這匹與下一匹的賠率各降一成。"),
    ("街頭謠言", 600, 0, 20, "放出這匹馬跛腳的謠言，賠率降兩成。"),
    ("上等草料", 300, 1, 10, "加一槽上等草料，這匹馬的賠率升一成。"),
    ("滿場喝采", 500, 1, 10, "觀眾齊聲喝采，這匹與下一匹的賠率各升一成。"),
    ("名師調教", 600, 1, 20, "請名師調教一番，這匹馬的賠率升兩成。"),
    ("快馬一鞭", 400, 1, 1, "比賽時在它揭曉的那一刻疾奔一陣。"),
    ("千年人參", 700, 1, 2, "比賽時在它揭曉的那一刻疾奔兩陣。"),
    ("蹄中石子", 400, 0, 1, "比賽時在它揭曉的那一刻慢跑一陣。"),
    ("暗設絆索", 700, 0, 2, "比賽時在它揭曉的那一刻慢跑兩陣。"),
    ("封盤告示", 800, 0, 0, "這匹馬從此不能再下籌碼。"),
    ("撤回前令", 500, 0, 0, "作廢這匹馬上一張道具卡，它的效果一併取消。"),
    ("全部作廢", 900, 0, 0, "作廢這匹馬之前所有的卡，連同這一張。"),
    ("偷天換日", 1000, 0, 0, "把這匹馬與隔兩位那匹的下注和道具對調。"),
    ("加倍奉還", 800, 1, 0, "這匹馬上一張籌碼免費加倍。"),
    ("籌碼一百", 100, 2, 100, "押一百兩在這匹馬上。"),
    ("籌碼二百", 200, 2, 200, "押二百兩在這匹馬上。"),
    ("籌碼五百", 500, 2, 500, "押五百兩在這匹馬上。"),
    ("籌碼一千", 1000, 2, 1000, "押一千兩在這匹馬上。"),
    ("籌碼二千", 2000, 2, 2000, "押二千兩在這匹馬上。"),
]

# What the masters 0-6 say (three lines each per key), then the house's five. The first character
# of a line is the speaker's look: 0 plain, 1 pleased, 2 stern, 3 sad.
KEYS = ("Chips", "Bad", "Good", "Pass", "Win", "Lose")
MASTER_TALK = [
    {  # 燈遠行: a kindly traveller
        "Chips": ["0路上聽說這匹腳力好。", "1押了，輸贏都是緣分。", "0這匹馬眼神清亮。"],
        "Bad": ["2對不住了，借道一用。", "0這張牌就用在這裡吧。", "2比賽嘛，總有起落。"],
        "Good": ["1給牠添點力氣。", "1好馬就該吃好料。", "0路還長，慢慢跑。"],
        "Pass": ["0我先看看風向。", "0這一輪歇歇腳。", "0不急，不急。"],
        "Win": ["1今晚請大家喝酒！", "1這趟沒白走。", "1好馬不負有心人。"],
        "Lose": ["3下回再來碰運氣。", "3盤纏又少了些。", "0輸了也算見識過。"],
    },
    {  # 硯秋霜: a reckoning scholar
        "Chips": ["0算過了，押這匹。", "1賠率划算，穩賺。", "0數字不會騙人。"],
        "Bad": ["2這一步早就算好了。", "2抱歉，帳要這麼算。", "0你們的馬該減速了。"],
        "Good": ["1錦上添花才划得來。", "1這筆投資很值得。", "0再加一成勝算。"],
        "Pass": ["0這局不值得出手。", "0先記下，再觀望。", "2時機未到。"],
        "Win": ["1一如所料。", "1帳面漂亮極了。", "1算無遺策。"],
        "Lose": ["3哪裡算錯了呢？", "3這筆帳得重算。", "2運氣不在算內。"],
    },
    {  # 棠鐵衣: a forceful caravan boss
        "Chips": ["2全押上，怕什麼！", "1這匹跟我一樣壯。", "2老子看中的準沒錯。"],
        "Bad": ["2擋我財路？絆倒你！", "1哈哈，讓你跑不動！", "2吃我這一招！"],
        "Good": ["1給我衝！", "2跑快點，不然宰了你！", "1這才像樣！"],
        "Pass": ["2哼，這局懶得下。", "0讓你們先玩。", "2沒意思。"],
        "Win": ["1哈哈哈，全是我的！", "1銀子拿來！", "1誰還敢跟我比？"],
        "Lose": ["2下次砸了這馬場！", "3可惡，馬不爭氣。", "2這筆我記下了。"],
    },
    {  # 岑照夜: a lucky night watchman
        "Chips": ["1我的運氣一向不錯。", "0夜路走多了，看得準。", "1就賭這一把。"],
        "Bad": ["2夜裡有人動了手腳。", "0不好意思，手滑了。", "2看不見的絆子最難防。"],
        "Good": ["1幸運星照著牠。", "1今晚月色正好。", "0給牠點燈照路。"],
        "Pass": ["0再等等看。", "0天還沒亮呢。", "0這局先守著。"],
        "Win": ["1運氣又站我這邊。", "1果然沒看錯。", "1今夜大吉！"],
        "Lose": ["3今晚月黑風高。", "3運氣也有打盹時。", "0明晚再來。"],
    },
    {  # 檀千帆: a rich shipowner
        "Chips": ["1錢嘛，多的是。", "0這點銀子不算什麼。", "1押，大把地押！"],
        "Bad": ["1花點錢讓你慢下來。", "2有錢能使鬼推磨。", "0小小手段，別見怪。"],
        "Good": ["1好貨值得好價錢。", "1加碼，加碼！", "0錢要花在刀口上。"],
        "Pass": ["0風浪大，先靠岸。", "0這局不划算。", "0讓船先停一停。"],
        "Win": ["1滿載而歸！", "1又是一筆好買賣。", "1銀子就該往我這流。"],
        "Lose": ["3這趟虧了本。", "0小錢，無妨。", "3遇上逆風了。"],
    },
    {  # 璃青崖: a hermit with a clever eye
        "Chips": ["0此馬有靈氣。", "1山中看馬，八九不離十。", "0順其自然，押這匹。"],
        "Bad": ["2兵不厭詐。", "0以奇制勝。", "2此乃一計。"],
        "Good": ["1天時地利，皆在此馬。", "1助牠一臂之力。", "0草木亦可為兵。"],
        "Pass": ["0靜觀其變。", "0以靜制動。", "0且看雲起時。"],
        "Win": ["1山人自有妙計。", "1果不出所料。", "1勝負早有定數。"],
        "Lose": ["3天意難測啊。", "0勝敗乃常事。", "3此計未成。"],
    },
    {  # 鐸赤原: a fiery steppe rider
        "Chips": ["2草原的馬我最懂！", "1就是牠，錯不了！", "2押了，不後悔！"],
        "Bad": ["2慢下來吧，弱馬！", "1讓你嘗嘗風沙！", "2哼，不堪一擊！"],
        "Good": ["1奔吧，像草原的風！", "1好樣的，跑起來！", "2給我跑出火來！"],
        "Pass": ["2這些馬都不夠烈。", "0等下一匹好馬。", "2無趣，下一輪。"],
        "Win": ["1草原之主不會輸！", "1痛快，痛快！", "1我的眼光如何？"],
        "Lose": ["2馬不夠烈！", "3竟然輸給這群駑馬。", "2再來一場！"],
    },
]
HOUSE_TALK = {
    "Chips": ["0莊家也湊個熱鬧。", "1小注怡情。", "0這匹給莊家面子。", "1押！", "0隨手押一注。"],
    "Bad": ["2莊家也會使壞。", "0規矩之內，各憑本事。", "2得罪了。", "0這叫調劑輸贏。", "2別怪莊家無情。"],
    "Good": ["1莊家看好牠。", "1添點彩頭。", "0賽場要熱鬧才好。", "1加把勁！", "0給牠鼓鼓氣。"],
    "Pass": ["0莊家不急。", "0各位請。", "0這局看戲。", "0莊家先歇會兒。", "0請下注，請下注。"],
    "Win": ["1莊家贏了，承讓。", "1多謝各位捧場。", "1莊家今天手氣好。", "1承蒙關照。", "1歡迎再來。"],
    "Lose": ["3莊家賠本了。", "0願賭服輸。", "3今天虧大了。", "0各位好眼力。", "3下回可不讓了。"],
}


def ratings():
    return [sum(POINTS[p] for p in places) // 3 for places in PLACES]


def _check_line(text, limit):
    n = len(text.encode("cp950"))
    if n > limit:
        raise SystemExit(f"horse race: '{text}' is {n} bytes, at most {limit}")
    if "," in text or "[" in text or "]" in text:
        raise SystemExit(f"horse race: '{text}' holds a comma or bracket")
    return text


def write_all(write, row):
    """Writes the horse and item tables and the race field's talk file."""
    rate = ratings()
    write("horseData\\horseData.txt",
          [row(h, _check_line(name, 23), rate[h], *PLACES[h]) for h, (name, _) in enumerate(HORSES)],
          ["賽馬：編號，名稱，賠率乘十，上一場名次，上上場名次，再上一場名次"])
    write("horseData\\horseItem.txt",
          [row(c, _check_line(name, 23), price, kind, strength, _check_line(text, 67))
           for c, (name, price, kind, strength, text) in enumerate(CARDS)],
          ["賽馬卡：編號，名稱，價格(籌碼即面額)，種類(0壞 1好 2籌碼)，強度，說明"])
    lines = []
    for key in KEYS:
        for m, talk in enumerate(MASTER_TALK):
            for k, text in enumerate(talk[key]):
                lines.append(f"[{key}][{3 * m + k}][{_check_line(text, 63)}]")
        for k, text in enumerate(HOUSE_TALK[key]):
            lines.append(f"[{key}][{21 + k}][{_check_line(text, 63)}]")
    write("talk\\racefieldtalk.txt", lines,
          ["賽馬場的話：[關鍵字][主公編號乘三加零至二，莊家二十一至二十五][表情數字+台詞]"])
