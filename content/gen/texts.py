"""Message, talk, key, event and stage texts."""
import random

import horse_race
import items
import world

# ---------------------------------------------------------------------------------------------
# Message files: line n is message n. Every line must exist up to the highest number used.
# Arguments are %s; texts use full-width characters only, so wrapping never splits a character.

HX6V = {
    0: "%s被定身術所困，還得停留。",
    1: "%s這一回合也只能停下，下回合即可行動。",
    2: "%s腳下一軟，這一回合的行走作廢了。",
    3: "%s被計策所困，只能往指定的地點走去。%s",
    4: "%s日漸繁榮，城市升級了！",
    5: "%s日漸蕭條，城市降級了。",
    6: "要在這裡興建%s嗎？",
    7: "要拆除%s嗎？",
    8: "要拆除%s，改建%s嗎？",
    9: "城中沒有駐守的武將，就此離開將會放棄這座城市。",
    10: "城中沒有守軍，敵軍來犯時將無兵可守。",
    11: "金錢不足，無法興建。",
    12: "%s還在休養，這一回合無法行動。",
    13: "%s這一回合無法行動。",
    14: "%s對你心生好感，關係上升了%s。",
    15: "%s對你心生不滿，關係下降了%s。",
    16: "%s走過吉祥的路口，得到賞金%s兩。",
    17: "%s身受重傷，不治身亡。",
    18: "%s在戰火中殞命。",
    19: "%s誤入陣中，傷重而亡。",
    20: "%s在單挑中力戰而亡。",
    21: "打通這條道路要花%s兩，%s要付嗎？",
    22: "%s取得了%s！",
    23: "%s放棄了%s。",
    24: "%s與%s狹路相逢，奪得%s兩。",
    25: "%s，要下場參加這一局嗎？",
    26: "%s的去路被擋住了，無法前往指定地點。%s",
    27: "%s付出了過路費%s兩。",
    28: "身上至少要有%s兩才能下場。",
    29: "確定要重新開始這一關嗎？",
    30: "確定要結束遊戲嗎？",
    31: "%s積勞成疾，與世長辭。",
    32: "%s走過吉祥的路口，得到援兵%s人。",
    33: "這座城市還沒有可以興建的空地。",
    34: "存檔完成。",
    35: "讀取存檔失敗，檔案可能已經損壞。",
    36: "存檔失敗，無法寫入存檔檔案。",
    37: "身上的錢已到上限，再賣就收不下了。",
    38: "（保留）",
    39: "（保留）",
}

NET = {
    0: "等待其他玩家進入遊戲……",
    1: "%s正在%s，請稍候……",
    2: "等待其他玩家的回應……",
    3: "等待%s做出決定……",
    4: "等待主機傳送資料……",
    5: "等待其他玩家擲骰……",
    6: "等待計策的結果……",
    7: "等待戰鬥的結果……",
    8: "等待其他玩家結束回合……",
    9: "等待月底結算……",
    10: "等待%s決定是否使用%s……",
    11: "與主機的連線中斷了。",
    12: "有玩家離開了遊戲，由電腦接手。",
    13: "主機已經更換，正在重新連線……",
    14: "等待逾時，遊戲繼續進行。",
    15: "網路遊戲結束。",
}

METHOD = {
    0: "這張計策卡不能在此時使用。",
    1: "請選擇要施計的主公。",
    2: "請選擇己方的一座城市。",
    3: "請選擇對手的一座城市。",
    4: "請在路上選擇一個地點。",
    5: "請選擇施計的部將。",
    6: "這張計策卡已經用過了。",
    7: "沒有可以施計的部將。",
    8: "%s的%s沒有發揮作用。",
    9: "%s施展原地不動，留在原處。",
    10: "%s施展再來一回，還可以再行動一次！",
    11: "%s得到了%s！",
    12: "%s得到了%s和%s！",
    13: "%s名聲大噪，名聲上升%s點！",
    14: "%s受到庇護，%s天內不受建築影響。",
    15: "%s福星高照，%s天內經過的城市都會繁榮。",
    16: "%s掃把星上身，%s天內經過的城市都會蕭條。",
    17: "%s的體力完全恢復了！",
    18: "%s大興土木，發展增加%s。",
    19: "%s救急！%s得到了%s兩。",
    20: "%s中了定身術，%s回合內無法行動。",
    21: "%s中了%s，下一次行走作廢。",
    22: "%s中了%s，下回合將被引到指定地點。",
    23: "%s從%s手中偷到了%s！",
    24: "%s巧取豪奪，得到%s兩！",
    25: "%s偷到了陷阱%s！",
    26: "%s偷到了%s的藍圖！",
    27: "%s遭人中傷，名聲下降%s點。",
    28: "%s雪上加霜，%s天內過路費多付五成。",
    29: "%s招兵買馬，增加兵力%s人。",
    30: "%s染上瘟疫，%s天內部將無法恢復體力。",
    31: "%s中了暗箭，受到%s點傷害！",
    32: "%s奪得了兵器%s！",
    33: "%s的%s被拆毀了！",
    34: "%s天降災禍，%s被毀，發展減少%s。",
    35: "%s遭到夜襲，守軍折損%s人。",
    36: "%s的守軍有%s人投降了%s。",
    37: "%s被焚燒，發展減少%s。",
    38: "均富令下，所有主公的金錢平分了。",
    39: "均兵令下，所有主公的兵力平分了。",
    40: "%s失去了%s。",
    41: "%s反客為主，奪下了%s！",
    42: "%s中了離間計，離開了隊伍。",
    43: "要使用%s嗎？%s可以向經過的對手強收路費。",
    44: "要使用%s嗎？%s可以擋下對手的攻城。",
    45: "要使用%s嗎？%s可以免付過路費通過。",
    46: "%s把壞事轉給了%s！",
    47: "%s的攻城被擋下了。",
    48: "%s被%s強收了路費。",
    49: "%s亮出%s，大搖大擺地通過。",
    50: "要用%s擋下%s嗎？被施計的是%s。",
    51: "要用%s保護城市，擋下%s嗎？城主是%s。",
    52: "要使用%s把壞事轉給%s嗎？",
    53: "%s想偷卡，卻什麼也沒偷到。",
    54: "%s手上沒有計策卡，焚書令落空了。",
    55: "%s想奪取錢財，卻一無所獲。",
    56: "%s想偷陷阱，卻什麼也沒偷到。",
    57: "%s想偷藍圖，卻什麼也沒偷到。",
    58: "施計的部將體力不足。",
    59: "%s身邊沒有部將，計策落空了。",
}

BUILDING_MSG = {
    14: "%s的香茶入口，全隊恢復%s點體力。",
    15: "%s妙手施治，全隊恢復%s點體力。",
    16: "%s溫暖宜人，全隊恢復%s點體力。",
    19: "%s明燈高照，名聲上升%s點。",
    20: "%s流言四起，名聲下降%s點。",
    21: "%s萬箭齊發，部將各受%s點傷！",
    22: "%s刀斧齊出，部將各受%s點傷！",
    23: "%s烈火沖天，部將各受%s點傷！",
    24: "%s盤查過客，折損%s名士兵。",
    25: "%s伏兵四起，折損%s名士兵。",
    26: "%s招降敗兵，%s名士兵投奔%s。",
    30: "%s的盜賊偷走了%s的藍圖。",
    31: "%s的工匠拆走了陷阱%s。",
    32: "%s的爐火燒掉了%s。",
    35: "%s贈送計策卡%s。",
    36: "%s贈送陷阱%s。",
    37: "%s贈送兵器%s。",
    38: "%s抽取過路費%s兩。",
    39: "%s抽取過路費%s兩。",
    40: "%s抽取過路費%s兩。",
    42: "%s曲折難行，下一回合無法行動。",
}

FIGHT = {
    0: "%s向%s提出單挑！",
    1: "%s率領大軍向%s發動野戰！",
    2: "%s帶著%s大軍向%s攻城！",
    3: "%s不敢應戰，%s的守軍有%s人被%s帶走。",
    4: "%s在單挑中獲勝！",
    5: "%s單挑落敗，付出兩倍過路費%s兩。",
    6: "%s單挑落敗，付出三倍過路費%s兩。",
    7: "%s與守將戰成平手，付了%s兩。",
    8: "%s在野戰中大獲全勝！",
    9: "%s野戰失利，付出兩倍過路費%s兩。",
    10: "%s野戰失利，付出三倍過路費%s兩。",
    11: "%s與守軍戰成平手，付了%s兩。",
    12: "%s攻城失敗，付出兩倍過路費%s兩。",
    13: "%s攻城失敗，付出三倍過路費%s兩。",
    14: "%s不戰而退，城池讓給了%s。",
    15: "%s付不出錢，%s離開了隊伍。",
    16: "%s已無人駐守，成為空城。",
    17: "%s攻破城門，拿下了城池！",
    18: "%s不願出戰，%s的守軍被罰去%s人。",
    19: "%s已是空城，%s要接收嗎？",
    20: "%s交出了城市。",
    21: "%s率領輕騎向%s發動野戰！",
    22: "戰鬥結束。",
}

AI = {
    0: "%s使用了%s！",
    1: "%s在兵器店賣出兵器，賺得%s兩。",
    2: "%s在兵器店花了%s兩。",
    3: "%s在計策店賣出計策卡，賺得%s兩。",
    4: "%s在計策店花了%s兩。",
    5: "%s在建築商賣出藍圖，賺得%s兩。",
    6: "%s在建築商花了%s兩。",
    7: "%s在陷阱店花了%s兩。",
    8: "%s在陷阱店賣出陷阱，賺得%s兩。",
    9: "%s的傷治好了。",
    10: "%s被贖回來了。",
    11: "%s投靠了%s。",
    12: "%s花了%s兩，招得%s名士兵。",
    13: "%s從錢莊提領了%s兩。",
    14: "%s在錢莊存入了%s兩。",
    15: "%s在賽馬場輸了%s兩。",
    16: "%s在賽馬場贏了%s兩！",
    17: "%s在賽馬場不輸不贏。",
    18: "%s在賭坊輸了%s兩。",
    19: "%s在賭坊贏了%s兩！",
    20: "%s在賭坊不輸不贏。",
}

CHEAT = [
    "燈路主控台，輸入指令後按確認鍵。",
    "指令錯誤。",
    "已執行。",
]


def msg_file(d, header):
    top = max(d)
    missing = [n for n in range(top + 1) if n not in d]
    lines = []
    for n in range(top + 1):
        lines.append("[" + d.get(n, "（保留）") + "]")
    return lines


# ---------------------------------------------------------------------------------------------
# The string table "msg\str.ini": 128 entries of at most 31 bytes.

def str_table():
    s = ["（保留）"] * 128
    s[0] = world.TITLE
    s[1] = "版本一點一"
    venues = ["賭坊", "賽馬場", "兵器店", "計策店", "陷阱店", "建築商", "醫館", "武館",
              "書店", "客棧", "錢莊", "奇遇", "奇緣", "徵兵處"]
    for k, v in enumerate(venues):
        s[2 + k] = v
    for k, v in enumerate(["村落", "市鎮", "城池", "都城"]):
        s[16 + k] = v
    s[20] = "自由遊戲"
    s[21] = "劇情遊戲"
    s[22] = "網路遊戲"
    s[34] = "年"
    s[35] = "月"
    s[36] = "日"
    s[37] = "無"
    s[38] = "隊伍"
    s[39] = "後備"
    s[40] = "過路費"
    s[41] = "守將"
    s[42] = "副將"
    s[43] = "有玩家離開，由電腦接手"
    for k, v in enumerate(["體力", "武力", "智力", "步兵", "弓兵", "騎兵"]):
        s[44 + k] = v
    s[50] = "可用："
    s[51] = "、"
    s[52] = "輪到"
    s[53] = "勝利條件：擊敗"
    s[54] = "金錢"
    s[55] = "兵力"
    s[56] = "名聲"
    for k, v in enumerate(["步兵城", "弓兵城", "騎兵城"]):
        s[57 + k] = v
    s[60] = "城市"
    s[61] = "武將"
    s[62] = "兩"
    s[63] = "天"
    s[66] = "擊敗指定的主公"
    s[67] = "取得指定的城市"
    s[68] = "名聲達到%s"
    s[69] = "擁有%s座城市"
    s[70] = "金錢達到%s兩"
    s[71] = "撐過指定的天數"
    s[72] = "兵力達到%s人"
    s[73] = "建築達到%s座"
    s[74] = "已經過了%s天"
    for k, v in enumerate(world.MAP_NAMES):
        s[75 + k] = v
    s[88] = "天"
    for m in range(12):
        s[89 + m] = world.MASTERS[m][0]
    s[101] = "網路遊戲（主辦）"
    s[102] = "網路遊戲（參加）"
    s[103] = "有玩家放慢了決定速度"
    s[104] = "有玩家加快了決定速度"
    s[105] = "賭注：兵器"
    s[106] = "賭注："
    s[107] = "賭注："
    for v in s:
        assert len(v.encode("cp950")) <= 31, v
    return ["[" + v + "]" for v in s]


# ---------------------------------------------------------------------------------------------
# Talk and key files. Personalities 0-11; a leading digit picks the speaker's face.

PERSONALITIES = 12
VOICES = [
    # (boast, threat, win, lose) per personality
    ("在下奉命守城，閣下請回吧。", "要過此城，先問過我手中兵器。", "早說過，此路不通。", "這一仗，我記住了。"),
    ("來者是客，先付了過路錢再說。", "不付錢也行，就用命來換。", "多謝惠顧，下次再來。", "可惡，算你走運。"),
    ("此城固若金湯，勸你別白費力氣。", "我的計謀早已布下，請君入甕。", "一切都在算計之中。", "竟然看漏了一步。"),
    ("燈火照處，便是我的疆土。", "想要這座城？拿出真本事來。", "燈火不滅，此城不倒。", "燈滅了，總會再點起來。"),
    ("哈哈，又來一個送錢的。", "你的兵馬，夠我一口吃掉嗎？", "痛快！再來一個！", "哼，今天手感不好。"),
    ("唉，又要打仗了嗎。", "若非不得已，我不想與你為敵。", "勝了也不覺得歡喜。", "敗了……也好，少些殺戮。"),
    ("停下！報上名來！", "敢闖此城，休怪我不客氣。", "手下敗將，何足掛齒。", "我還會回來的！"),
    ("閣下遠道而來，辛苦了。", "道理講不通，只好以兵相見。", "承讓了。", "是我技不如人。"),
    ("錢，只認錢。", "沒錢的話，就留下兵馬吧。", "這筆買賣划算。", "虧大了，虧大了。"),
    ("風從哪裡來，我就往哪裡去。", "你擋了我的風，就別怪我。", "風向站在我這邊。", "風停了，下次再說。"),
    ("嘻嘻，你是來玩的嗎？", "陪你玩玩也無妨。", "好玩好玩，再來一局。", "不玩了，不玩了。"),
    ("這條路，我守了十年。", "十年來沒人闖過，你也不行。", "又多守了一天。", "守了十年，今日破了。"),
]


GREETINGS = [  # a third walk-by line per personality, said with a pleased face
    "過路的客人，付了錢就能平安通過。", "今天生意好，路費可以算便宜些……才怪。", "你的一舉一動，都在我的預料之中。",
    "夜裡趕路辛苦，城裡的燈為你亮著。", "嘿，送上門的肥羊！", "能不動刀兵，是最好的。",
    "城門在此，要過就按規矩來。", "好久不見，閣下別來無恙？", "路費一文也不能少。",
    "風來了，你也來了。", "今天想玩點什麼呀？", "又一個想闖關的年輕人。",
]


def talk_files(write, gens):
    # Walk-by: the city's general speaks to the passer; leading digit = face 0 plain 1 pleased 3 sad.
    lines = []
    for p in range(PERSONALITIES):
        boast, threat, _, _ = VOICES[p]
        lines += [f"[charge{p:02d}][0][0{boast}]", f"[charge{p:02d}][0][2{threat}]",
                  f"[charge{p:02d}][0][1{GREETINGS[p]}]"]
    write("talk\\walkbytalk.txt", lines, ["經過對手城市時守將的話：[charge性格][0][表情數字+台詞]"])

    lines = []
    for m in range(16):
        name = world.MASTERS[m][0] if m < len(world.MASTERS) else "主公"
        lines += [f"[win{m}][這個月收成真好，{name}的大業指日可待！]",
                  f"[win{m}][哈哈，照這樣下去，天下遲早是我的。]",
                  f"[draw{m}][不好不壞，下個月再加把勁。]",
                  f"[draw{m}][穩紮穩打，才是長久之計。]",
                  f"[lose{m}][這個月真不順，得想想辦法了。]",
                  f"[lose{m}][可惡，下個月一定要扳回來。]"]
    write("talk\\monthtalk.txt", lines, ["月底排名時主公的話：[win/draw/lose+主公編號][台詞]"])

    store = {
        "wstoretalk": ("兵器", ["welcome", "buy", "sell", "go", "nomoney", "enough", "other"]),
        "mstoretalk": ("計策卡", ["welcome", "buy", "sell", "other", "nomoney", "go", "full"]),
        "tstoretalk": ("陷阱", ["welcome", "buy", "sell", "other", "nomoney", "go", "full"]),
        "bstoretalk": ("藍圖", ["welcome", "buy", "sell", "other", "nomoney", "go", "full"]),
    }
    said = {
        "welcome": ["歡迎光臨，小店的{0}樣樣精品。", "客官裡面請，今天進了新貨。"],
        "buy": ["多謝惠顧，這{0}您一定滿意。", "好眼光，這可是搶手貨。"],
        "go": ["慢走，歡迎下次再來。", "路上小心，有需要再來。"],
        "nomoney": ["客官，您的錢好像不太夠。", "錢不夠的話，下次再來吧。"],
        "enough": ["您身上的{0}已經夠多了。"],
        "other": ["隨便看看，不買也沒關係。", "這些{0}都是從遠方運來的。"],
        "full": ["您已經帶不下更多的{0}了。"],
    }
    for f, (what, keys) in store.items():
        lines = []
        for k in keys:
            if k == "sell":
                if f == "mstoretalk":
                    lines.append("[sell][這張卡我出%s兩收購，賣嗎？]")
                else:
                    lines.append("[sell][這%s我出%s兩收購，賣嗎？]")
                continue
            for t in said[k]:
                lines.append(f"[{k}][{t.format(what)}]")
        write(f"talk\\{f}.txt", lines, ["商店店員的話：[關鍵字][台詞]"])

    write("talk\\banktalk.txt", [
        "[welcome][0][歡迎光臨錢莊，存錢生息最穩當。]", "[welcome][0][今天想存錢還是提款？]",
        "[leave][0][慢走，錢放在這裡最安心。]", "[deposit][0][提款完成，請點清楚。]",
        "[withdraw][0][存款完成，利息月底結算。]", "[takeall][0][全部提領完畢，歡迎再來。]",
    ], ["錢莊的話：[關鍵字][0][台詞]"])

    study = {
        "booktalk": ("書店", "書", ["燈下苦讀，勝過十年征戰。", "新到的兵書，您先翻翻。", "學問不怕晚，改天再來。"],
                     ["%s累得連字都看不清了，先歇歇吧。", "%s眼皮都睜不開了，讀不進去的。"]),
        "kongfutalk": ("武館", "武藝", ["今天想練哪一門功夫？", "師父們都在場上候著。", "功夫要天天練，改天再來。"],
                       ["%s已經站不穩了，練不了功。", "%s傷還沒好，先養好身子再來。"]),
    }
    for f, (shop, what, chat, tired) in study.items():
        write(f"talk\\{f}.txt", [
            f"[welcome][0][歡迎來到{shop}，學無止境。]", f"[welcome][0][{chat[0]}]",
            f"[1prompt][0][選一樣{what}，交給要學的部將。]", f"[1prompt][0][{chat[1]}]",
            "[2prompt][0][學成之後，必能大展身手。]", "[2prompt][0][好眼光，把它交給合適的部將吧。]",
            "[nomoney][0][學費不夠，請下次再來。]", "[nomoney][0][這一門學費較高，錢不太夠呢。]",
            "[function][0][選好部將，再選要學的內容。]",
            f"[leave][0][歡迎再來{shop}。]", f"[leave][0][{chat[2]}]",
            f"[nohp][0][{tired[0]}]", f"[nohp][0][{tired[1]}]",
        ], [f"{shop}的話：[關鍵字][0][台詞]"])

    write("talk\\hospitaltalk.txt", [
        "[welcome][0][這裡是醫館，有傷病儘管說。]", "[1prompt][0][請選擇要看診的部將。]",
        "[2prompt][0][早點治好，才能早點上陣。]", "[nomoney][0][診金不夠，恕難醫治。]",
        "[leave][0][保重身體，慢走。]", "[1function][0][%s的傷已經治好了。]",
        "[3function][0][%s已經贖回來了。]",
    ], ["醫館的話：[關鍵字][0][台詞]"])

    hotel = []
    for k, t in (("1friendship", "主公待我恩重如山，願效犬馬之勞。"), ("2friendship", "久仰大名，願隨主公左右。"),
                 ("3friendship", "跟著你，得看你的誠意了。"), ("4friendship", "我們素不相識，何必強求。"),
                 ("1nomoney", "錢不夠也無妨，我信得過主公。"), ("2nomoney", "沒有足夠的酬勞，恕難從命。"),
                 ("1employ", "能再為主公效力，萬分榮幸。"), ("2employ", "好，從今天起我就跟著你。"),
                 ("3employ", "看在錢的份上，就幫你一回。"), ("1miss", "主公保重，後會有期。"),
                 ("2miss", "不勉強，有緣再見。"), ("3miss", "哼，不識貨的傢伙。")):
        hotel.append(f"[{k}][0][0{t}]")
    write("talk\\hoteltalk.txt", hotel, ["客棧武將的話：[關鍵字][0][表情數字+台詞]"])

    shouts = ["看我的厲害！", "衝啊！跟我來！", "擋我者死！", "殺出一條血路！", "今日就是你的末日！",
              "弟兄們，隨我破敵！", "燈火為證，此戰必勝！"]
    anger = []
    for g in range(175):
        p = gens[g]["personality"]
        anger.append(f"[{2 * g:03d}][{g}][2{shouts[(g + p) % len(shouts)]}]")
        anger.append(f"[{2 * g + 1:03d}][{g}][2{shouts[(g + p + 3) % len(shouts)]}]")
    # Charges in the field war ask key 10 with the general's number.
    for g in range(175):
        anger.append(f"[10][{g}][2{shouts[(g * 3 + 1) % len(shouts)]}]")
    write("talk\\angertalk.txt", anger,
          ["武將衝鋒的話：[武將編號乘二加零或一][武將編號][表情數字+台詞]；野戰用[10][武將編號][表情數字+台詞]"])

    field = []
    words = {"Batk": "全軍出擊！", "Bhold": "穩住陣腳，等敵人過來。", "Settrap": "我在後方埋下機關。",
             "Intrap": "糟了，中了埋伏！", "Nohp": "撐不住了，先撤下去。", "Win": "此戰大捷！",
             "Lose": "撤退，撤退！", "Draw": "今日暫且罷兵。"}
    faces = {"Batk": 2, "Bhold": 0, "Settrap": 1, "Intrap": 3, "Nohp": 3, "Win": 1, "Lose": 3, "Draw": 0}
    for p in range(PERSONALITIES):
        for w, t in words.items():
            field.append(f"[{w}{p:02d}][0][{faces[w]}{t}]")
    write("talk\\fieldtalk.txt", field, ["野戰中的話：[關鍵字+性格][0][表情數字+台詞]"])



WINLOSE = [
    "[die][%s的燈火熄滅了，只能黯然退場。]",
    "[die][%s兵敗如山倒，從此退出天下之爭。]",
    "[win][%s的燈火照亮了整條大路！]",
    "[win][%s威震四方，成為燈路的霸主！]",
]


# ---------------------------------------------------------------------------------------------
# Events

def event_files(write):
    # [id, class, kind, picPerMaster, picture, sub, num1, num2, num3, num4, sound, text]
    ev = []
    def e(cls, kind, pic, sub, n1, n2, n3, n4, snd, text, per=0):
        ev.append([cls, kind, per, pic, sub, n1, n2, n3, n4, snd, text])
    e(2, 0, 0, 0, 3, 1, 0, 0, 0, "錢莊調降存款利率%s分。")
    e(2, 1, 1, 0, 3, 1, 0, 0, 1, "錢莊調高存款利率%s分。")
    e(1, 2, 2, 0, 10, 5, 0, 0, 2, "路旁的老婆婆送你一盞平安燈，運氣上升%s。")
    e(0, 2, 3, 0, 10, 5, 0, 0, 3, "一隻黑貓橫越大路，運氣下降%s。")
    e(1, 3, 4, 0, 10, 5, 0, 0, 2, "你幫村民修好了橋，名聲上升%s。")
    e(1, 3, 5, 0, 20, 10, 0, 0, 2, "說書人傳頌你的事蹟，名聲上升%s。")
    e(0, 3, 6, 0, 10, 5, 0, 0, 3, "部下在酒樓鬧事，名聲下降%s。")
    e(1, 4, 7, 0, 0, 0, 0, 0, 4, "得到一雙神行靴，可以擲兩顆骰子了！")
    e(0, 4, 8, 0, 0, 0, 0, 0, 5, "神行靴被偷走了，只能擲一顆骰子。")
    e(1, 5, 9, 0, 20, 500, 0, 0, 6, "鄉紳仰慕你的名聲，捐贈%s兩。")
    e(1, 5, 10, 1, 300, 1000, 0, 0, 6, "各城百姓感念恩德，獻上%s兩。")
    e(1, 5, 11, 2, 200, 800, 0, 0, 6, "部將們湊錢犒賞全軍，得到%s兩。")
    e(1, 5, 12, 3, 3000, 1000, 0, 0, 6, "在路邊撿到一個錢袋，裡面有%s兩。")
    e(0, 5, 13, 5, 6, 5, 100, 0, 7, "遇上攔路山賊，被搶走%s兩。")
    e(0, 5, 14, 1, 300, 200, 0, 0, 7, "各城修補城牆，花費%s兩。")
    e(0, 5, 15, 4, 200, 300, 0, 0, 7, "工匠索討藍圖保管費%s兩。")
    e(0, 5, 16, 9, 0, 0, 0, 0, 7, "不小心打翻了燈油，賠了%s兩。")
    e(1, 6, 17, 0, 20, 500, 0, 0, 8, "各地壯士聞名來投，兵力增加%s人。")
    e(1, 6, 18, 1, 200, 500, 0, 0, 8, "各城百姓踴躍從軍，兵力增加%s人。")
    e(1, 6, 19, 2, 150, 300, 0, 0, 8, "部將們招來鄉勇，兵力增加%s人。")
    e(0, 6, 20, 0, 6, 5, 100, 0, 9, "軍中流行疫病，兵力減少%s人。")
    e(1, 7, 21, 0, 10, 5, 0, 0, 2, "%s苦練身體，體力上限增加%s。")
    e(1, 8, 22, 0, 40, 20, 0, 0, 2, "%s喝下神秘的湯藥，體力恢復%s。")
    e(1, 9, 23, 0, 8, 3, 0, 0, 2, "%s得到高人指點，武力增加%s。")
    e(1, 10, 24, 0, 8, 3, 0, 0, 2, "%s讀了一本奇書，智力增加%s。")
    e(1, 11, 25, 0, 8, 3, 0, 0, 2, "%s操練步兵有成，步兵能力增加%s。")
    e(1, 12, 26, 0, 8, 3, 0, 0, 2, "%s苦練箭術，弓兵能力增加%s。")
    e(1, 13, 27, 0, 8, 3, 0, 0, 2, "%s馴服了一匹烈馬，騎兵能力增加%s。")
    e(0, 14, 28, 0, 20, 10, 0, 0, 3, "%s在路上扭傷了腳，體力減少%s。")
    e(0, 14, 29, 0, 30, 10, 0, 0, 3, "%s被毒蛇咬傷，體力減少%s。")
    e(1, 15, 30, 6, 10, 0, 0, 0, 10, "%s的守將勤於政事，發展增加%s。")
    e(1, 15, 31, 0, 5, 1, 500, 0, 10, "%s風調雨順，發展增加%s。")
    e(0, 15, 32, 7, 10, 0, 0, 0, 11, "%s遭逢大旱，發展減少%s。")
    e(0, 15, 33, 8, 8, 0, 0, 0, 11, "%s發生火災，發展減少%s。")
    e(0, 16, 34, 0, 0, 2, 0, 0, 3, "染上風寒，需要休養兩回合。")
    e(0, 16, 35, 0, 1, 1, 0, 0, 3, "迷了路，只好停下一回合。")
    e(1, 17, 36, 0, 0, 0, 0, 0, 12, "工匠送上一張%s的藍圖。")
    e(1, 17, 37, 9, 0, 0, 0, 0, 12, "名匠贈送珍藏的%s藍圖。")
    e(0, 17, 38, 0, 0, 0, 0, 0, 13, "%s的藍圖被雨淋壞了。")
    e(1, 18, 39, 0, 0, 0, 0, 0, 12, "%s在舊書攤找到了%s。")
    e(0, 18, 40, 0, 0, 0, 0, 0, 13, "%s弄丟了%s。")
    e(1, 19, 41, 0, 0, 0, 0, 0, 12, "%s在古墓中找到了%s。")
    e(1, 19, 42, 12, 0, 0, 0, 0, 12, "鐵匠為%s打造了%s。")
    e(0, 19, 43, 0, 0, 0, 0, 0, 13, "%s的%s斷了。")
    e(1, 20, 44, 0, 0, 0, 0, 0, 12, "%s撿到了陷阱%s。")
    e(0, 20, 45, 0, 0, 0, 0, 0, 13, "%s不小心觸發了陷阱%s。")
    e(1, 21, 46, 0, 10, 3000, 0, 0, 1, "錢莊發放存款紅利%s兩。")
    for cls, kind, per, pic, sub, n1, n2, n3, n4, snd, text in ev:
        text.encode("cp950")
        assert len(text.encode("cp950")) <= 127
    lines = [f"[{i},{c[0]},{c[1]},{c[2]},{c[3]},{c[4]},{c[5]},{c[6]},{c[7]},{c[8]},{c[9]},{c[10]}]"
             for i, c in enumerate(ev)]
    write("event\\nevent.txt", lines,
          ["路上奇遇：編號，類別(0壞 1好 2錢莊)，種類，圖依主公，圖號，公式，數一，數二，數三，數四，音效，文字"])

    pe = []
    def p(t, pic, rule, n1, n2, n3, n4, snd, text):
        pe.append((t, pic, rule, n1, n2, n3, n4, snd, text))
    p(0, 0, 1, 10, 10, 0, 0, 0, "%s分了一些名聲給%s，共%s點。")
    p(1, 1, 0, 10, 5, 0, 0, 1, "%s對你的好感增加了%s。")
    p(2, 2, 0, 10, 5, 0, 0, 2, "%s對你的好感減少了%s。")
    p(3, 3, 0, 300, 0, 0, 0, 3, "城市最多的%s收到各城貢金%s兩。")
    p(3, 3, 1, 20, 0, 0, 0, 3, "名聲最高的%s收到賀禮%s兩。")
    p(3, 3, 2, 200, 0, 0, 0, 3, "部將最多的%s得到犒賞%s兩。")
    p(4, 4, 0, 10, 5, 0, 0, 4, "城市最多的%s受到百姓愛戴，名聲上升%s。")
    p(4, 4, 5, 10, 5, 0, 0, 4, "最富有的%s大宴賓客，名聲上升%s。")
    p(5, 5, 1, 5, 1, 100, 0, 5, "名聲最高的%s引來義勇，兵力增加%s。")
    p(5, 5, 0, 5, 1, 100, 0, 5, "城市最多的%s徵得新兵%s人。")
    p(6, 6, 0, 200, 0, 0, 0, 6, "城市最多的%s被徵收重稅%s兩。")
    p(6, 6, 3, 300, 0, 0, 0, 6, "兵力最多的%s支付軍餉%s兩。")
    p(7, 7, 3, 10, 5, 0, 0, 7, "兵力最多的%s被指為窮兵黷武，名聲下降%s。")
    p(7, 7, 2, 10, 5, 0, 0, 7, "部將最多的%s被批評結黨營私，名聲下降%s。")
    p(8, 8, 0, 5, 1, 100, 0, 8, "城市最多的%s分兵駐防，兵力減少%s。")
    p(8, 8, 1, 5, 1, 100, 0, 8, "名聲最高的%s遣散老兵，兵力減少%s。")
    p(9, 9, 5, 0, 10, 0, 0, 9, "劫富濟貧！%s的錢財分給了%s，共%s兩。")
    p(10, 10, 3, 0, 10, 0, 0, 10, "兵多者助兵少者，%s撥了兵給%s，共%s人。")
    lines = [f"[{i},0,{t},{pic},{rule},{n1},{n2},{n3},{n4},{snd},{text}]"
             for i, (t, pic, rule, n1, n2, n3, n4, snd, text) in enumerate(pe)]
    write("event\\pevent.txt", lines,
          ["奇緣：編號，保留，種類，圖號，對象規則，數一，數二，數三，數四，音效，文字"])


# ---------------------------------------------------------------------------------------------
# Stage key files, free-game maps, kings, map overview layouts

STORY_LINES = [
    "燈火照亮的不只是道路，還有人心。",
    "一條燈路，連起了天下的城池。",
    "亂世之中，唯有燈火不曾熄滅。",
    "前方的路還很長，燈還要一直點下去。",
]

CONDITIONS = [  # victory kind, parameter by the stage's place in the story (0-12)
    (3, lambda j: 4 + j // 3), (4, lambda j: 50000 + 8000 * j), (2, lambda j: 100 + 20 * j),
    (6, lambda j: 6000 + 1000 * j), (7, lambda j: 3 + j // 3),
]


def chinese_number(n):
    digits = "零一二三四五六七八九"
    tens, ones = divmod(n, 10)
    head = "" if tens == 0 else ("十" if tens == 1 else digits[tens] + "十")
    return head + (digits[ones] if ones or not head else "")


def stage_files(write, plans, map_sites):
    for stage, (mp, masters, human, free, target_city, _) in plans.items():
        lines = [f"[xMap,{mp:03d}]", "[Mode,0]"]
        j = stage % 13
        if free:
            name = world.MAP_NAMES[mp]
            lines += [f"[StageName,{name}]", "[StartDate,1,1]", "[Condition,3,6]", "[NextSNo,-1]",
                      f"[Mission,佔領六座城市即可稱霸{name}。]"]
        else:
            story = stage // 13
            name = f"{world.MAP_NAMES[mp][:4]}"
            nxt = stage + 1 if j < 12 else -1
            if j % 4 == 3 and len(masters) > 1:
                kind, param = 0, masters[1]
                mission = f"擊敗{world.MASTERS[masters[1]][0]}。"
            elif j % 4 == 1:
                kind, param = 1, target_city
                city = world.CITY_NAMES[((mp * 5) + param) % len(world.CITY_NAMES)]
                mission = f"攻下要地{city}。"
            elif j == 12:
                kind, param = 5, 360
                mission = "在燈路全境堅持一年，並保有最多的財富。"
            else:
                kind, f = CONDITIONS[j % len(CONDITIONS)]
                param = f(j)
                mission = ""
            lines += [f"[StageName,{name}]", f"[StartDate,{1 + j},{1 + (stage % 12)}]",
                      f"[Condition,{kind},{param}]", f"[NextSNo,{nxt}]"]
            if mission:
                lines.append(f"[Mission,{mission}]")
            me = world.MASTERS[story][0]
            lines += [f"[TitlePNo,{story * 2}]",
                      f"[TitleText,第{'一二三四五六七八九十'[j] if j < 10 else '十' + '一二三'[j - 10]}章　{world.MAP_NAMES[mp]}]",
                      f"[TitleText,{me}提著燈，走進了{world.MAP_NAMES[mp]}。]",
                      f"[TitleText,{world.MAP_LORE[mp]}]",
                      f"[TitleText,{STORY_LINES[j % 4]}]",
                      "[TitlePos,200,420]",
                      f"[EndPNo,{story * 2 + 1}]",
                      f"[EndText,{world.MAP_NAMES[mp]}的燈火，終於連成了一線。]",
                      f"[EndText,{me}望向遠方，下一段路已在腳下。]" if nxt >= 0 else
                      f"[EndText,燈路全境燈火通明，{me}的旅程終於圓滿。]",
                      "[EndPos,200,420]", "[Wordspeed,30]", "[Scrspeed,2000]"]
        write("stage\\%03d\\stage.txt" % stage, lines, ["關卡設定：[關鍵字,值]"])

    # The free maps' descriptions: the board's size by its city count, the cities and those the
    # free stage leaves without a lord, five victory conditions (the first is the stage's own) and
    # three notices. The set-up panel shows 11 characters a win line and 12 a notice.
    for m in range(13):
        n = len(map_sites(m))
        neutral = plans[39 + m][5]
        size = "小型" if n <= 16 else "中型" if n <= 24 else "大型"
        lines = [f"[size,{size}地圖]", f"[castle,{n}座]", f"[neutral,{neutral}座]",
                 "[win][0][3][6][佔領六座城市]", "[win][1][4][100000][金錢達到十萬兩]",
                 "[win][2][2][300][名聲達到三百]", "[win][3][5][360][撐過一年後財富最多]",
                 "[win][4][0][-1][擊敗所有對手]",
                 f"[notice][0][全圖共有{chinese_number(n)}座城市。]",
                 f"[notice][1][其中{chinese_number(neutral)}座城市尚無主公。]" if neutral else
                 "[notice][1][開局時每座城市都有主公。]",
                 "[notice][2][善用建築左右附近城市。]"]
        for line in lines:
            if line.startswith(("[win]", "[notice]")):
                assert len(line.rsplit("[", 1)[1].rstrip("]")) <= (11 if line.startswith("[win]") else 12), line
            else:
                assert len(line.split(",", 1)[1].rstrip("]").encode("cp950")) <= (19 if line.startswith("[size") else 7), line
        write("one\\Map0%d.txt" % m, lines, ["自由遊戲地圖說明"])
    write("one\\AllKing.TXT", ["[" + world.MASTERS[k][4] + "]" for k in range(7)], ["自由遊戲七位君主"])


def write_all(write, row, plans, gens, map_sites):
    write("msg\\str.ini", str_table(), ["字串表：第零項是遊戲名稱"])
    for name, d in (("hx6v", HX6V), ("net", NET), ("method", METHOD), ("fight", FIGHT), ("ai", AI)):
        write(f"msg\\{name}.msg", msg_file(d, name), ["訊息：第N行是第N號訊息，%s是參數"])
    write("msg\\building.msg",
          msg_file({k: BUILDING_MSG.get(k, items.BUILDINGS[k][0] + "沒有特別的效果。") for k in range(47)}, "b"),
          ["建築事件：第N行是第N種建築，第一個參數是建築名稱"])
    write("msg\\winlose.msg", WINLOSE, ["勝負：[die或win][文字]"])
    write("msg\\cheat.txt", ["[" + c + "]" for c in CHEAT], ["主控台訊息"])
    talk_files(write, gens)
    horse_race.write_all(write, row)
    event_files(write)
    stage_files(write, plans, map_sites)
