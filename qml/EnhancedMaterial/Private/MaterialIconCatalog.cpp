/*
 * Sorts the icon names of MaterialIconTable into sixteen categories and lists them as
 * "category/name" paths. Two constant text tables feed it: tables() splits them once into a hash
 * of exact names and an ordered list of keyword rules, and categoryOf() asks the hash first, then
 * the rules, then falls back to "action". icons() runs categoryOf() over the whole icon table,
 * sorts by the position each category has in categories(), and keeps the finished list for later
 * calls. The parsed tables and the list are built on first use and only read afterwards, so
 * callers need no setup step.
 */
#include "MaterialIconCatalog.h"

#include "qml/Fluid/Core/MaterialIconTable.h"

#include <QHash>

#include <algorithm>

namespace {

// The icon font files its names under no category: this table does. `classicSets` gives the
// sixteen Material categories in the order the icon list shows them, each with the names of its
// classic icons; a newer name goes to the first of `keywordRules` one of whose keywords is a
// word, or a run of words, of the name, and to "action" when none is.
struct Category
{
    // In `keywordRules` this has to repeat a name from `classicSets` exactly. icons() finds the
    // rank of a category by searching the `classicSets` names, so a name missing there would get
    // rank -1 and its icons would be listed ahead of "alert", which has rank 0.
    const char *name;
    // A long row is written as adjacent string literals that the compiler joins into one, so the
    // space ending each inner line is what parts its last word from the first word of the next
    // line. Without it "keyboard " and "keyboard_arrow_down" would join into
    // "keyboardkeyboard_arrow_down", and both icons would lose their classic entry. Case matters
    // when words are compared, so they have to be spelled as the icon table spells them.
    const char *names; // space-separated icon names or keywords
};

// The position of a row is the rank of its category, so moving a row moves its whole block of
// icons in the list, while the order of names inside a row has no effect. A name is matched here
// as a whole and beats the keywords: "star_rate" stays in "action" although the "toggle" rule has
// the keyword "star". Taking a name out of its row hands it over to the keyword rules, which may
// file it elsewhere.
const Category classicSets[] = {
    {"alert", "add_alert error error_outline warning notification_important warning_amber"},
    {"hardware",
     "cast cast_connected cast_for_education computer connected_tv desktop_mac desktop_windows developer_board "
     "device_hub device_unknown devices_other dock gamepad headset headset_mic headset_off keyboard "
     "keyboard_arrow_down keyboard_arrow_left keyboard_arrow_right keyboard_arrow_up keyboard_backspace "
     "keyboard_capslock keyboard_hide keyboard_return keyboard_tab keyboard_voice laptop laptop_chromebook "
     "laptop_mac laptop_windows memory mouse phone_android phone_iphone phonelink phonelink_off power_input "
     "router scanner security sim_card smartphone speaker speaker_group tablet tablet_android tablet_mac toys tv "
     "videogame_asset watch"},
    {"action",
     "3d_rotation accessibility accessible account_balance account_balance_wallet account_box account_circle "
     "add_shopping_cart alarm alarm_add alarm_off alarm_on all_out android announcement aspect_ratio assessment "
     "assignment assignment_ind assignment_late assignment_return assignment_returned assignment_turned_in "
     "autorenew backup book bookmark bookmark_border bug_report build cached camera_enhance card_giftcard "
     "card_membership card_travel change_history check_circle chrome_reader_mode class code compare_arrows "
     "copyright credit_card dashboard date_range delete delete_forever description dns done done_all "
     "donut_large donut_small eject euro_symbol event event_seat exit_to_app explore extension face favorite "
     "favorite_border feedback find_in_page find_replace fingerprint flight_land flight_takeoff flip_to_back "
     "flip_to_front g_translate gavel get_app gif grade group_work help help_outline highlight_off history home "
     "hourglass_empty hourglass_full http https important_devices info info_outline input invert_colors label "
     "label_outline language launch lightbulb_outline line_style line_weight list lock lock_open lock_outline "
     "loyalty markunread_mailbox motorcycle note_add offline_pin opacity open_in_browser open_in_new open_with "
     "pageview pan_tool payment perm_camera_mic perm_contact_calendar perm_data_setting perm_device_information "
     "perm_identity perm_media perm_phone_msg perm_scan_wifi pets picture_in_picture picture_in_picture_alt "
     "play_for_work polymer power_settings_new pregnant_woman print query_builder question_answer receipt "
     "record_voice_over redeem remove_shopping_cart reorder report_problem restore restore_page room "
     "rounded_corner rowing schedule search settings settings_applications settings_backup_restore "
     "settings_bluetooth settings_brightness settings_cell settings_ethernet settings_input_antenna "
     "settings_input_component settings_input_composite settings_input_hdmi settings_input_svideo "
     "settings_overscan settings_phone settings_power settings_remote settings_voice shop shop_two "
     "shopping_basket shopping_cart speaker_notes speaker_notes_off spellcheck star_rate stars store subject "
     "supervisor_account swap_horiz swap_vert swap_vertical_circle system_update_alt tab tab_unselected theaters "
     "thumb_down thumb_up thumbs_up_down timeline toc today toll touch_app track_changes translate trending_down "
     "trending_flat trending_up turned_in turned_in_not update verified_user view_agenda view_array "
     "view_carousel view_column view_day view_headline view_list view_module view_quilt view_stream view_week "
     "visibility visibility_off watch_later work youtube_searched_for zoom_in zoom_out"},
    {"av",
     "add_to_queue airplay album art_track av_timer branding_watermark call_to_action closed_caption equalizer "
     "explicit fast_forward fast_rewind featured_play_list featured_video fiber_dvr fiber_manual_record "
     "fiber_new fiber_pin fiber_smart_record forward_10 forward_30 forward_5 games hd hearing high_quality "
     "library_add library_books library_music loop mic mic_none mic_off movie music_video new_releases "
     "not_interested note pause pause_circle_filled pause_circle_outline play_arrow play_circle_filled "
     "play_circle_outline playlist_add playlist_add_check playlist_play queue queue_music queue_play_next radio "
     "recent_actors remove_from_queue repeat repeat_one replay replay_10 replay_30 replay_5 shuffle skip_next "
     "skip_previous slow_motion_video snooze sort_by_alpha stop subscriptions subtitles surround_sound "
     "video_call video_label video_library videocam videocam_off volume_down volume_mute volume_off volume_up "
     "web web_asset"},
    {"communication",
     "business call call_end call_made call_merge call_missed call_missed_outgoing call_received call_split "
     "chat chat_bubble chat_bubble_outline clear_all comment contact_mail contact_phone contacts dialer_sip "
     "dialpad email forum import_contacts import_export invert_colors_off live_help location_off location_on "
     "mail_outline message no_sim phone phonelink_erase phonelink_lock phonelink_ring phonelink_setup "
     "portable_wifi_off present_to_all ring_volume rss_feed screen_share speaker_phone stay_current_landscape "
     "stay_current_portrait stay_primary_landscape stay_primary_portrait stop_screen_share swap_calls textsms "
     "voicemail vpn_key"},
    {"content",
     "add add_box add_circle add_circle_outline archive backspace block clear content_copy content_cut "
     "content_paste create delete_sweep drafts filter_list flag font_download forward gesture inbox link "
     "low_priority mail markunread move_to_inbox next_week redo remove remove_circle remove_circle_outline "
     "reply reply_all report save select_all send sort text_format unarchive undo weekend"},
    {"device",
     "access_alarm access_alarms access_time add_alarm airplanemode_active airplanemode_inactive battery_alert "
     "battery_charging_full battery_full battery_std battery_unknown bluetooth bluetooth_connected "
     "bluetooth_disabled bluetooth_searching brightness_auto brightness_high brightness_low brightness_medium "
     "data_usage developer_mode devices dvr gps_fixed gps_not_fixed gps_off graphic_eq location_disabled "
     "location_searching network_cell network_wifi nfc screen_lock_landscape screen_lock_portrait "
     "screen_lock_rotation screen_rotation sd_storage settings_system_daydream signal_cellular_4_bar "
     "signal_cellular_connected_no_internet_4_bar signal_cellular_no_sim signal_cellular_null "
     "signal_cellular_off signal_wifi_4_bar signal_wifi_4_bar_lock signal_wifi_off storage usb wallpaper "
     "widgets wifi_lock wifi_tethering"},
    {"editor",
     "attach_file attach_money border_all border_bottom border_clear border_color border_horizontal "
     "border_inner border_left border_outer border_right border_style border_top border_vertical bubble_chart "
     "drag_handle format_align_center format_align_justify format_align_left format_align_right format_bold "
     "format_clear format_color_fill format_color_reset format_color_text format_indent_decrease "
     "format_indent_increase format_italic format_line_spacing format_list_bulleted format_list_numbered "
     "format_paint format_quote format_shapes format_size format_strikethrough format_textdirection_l_to_r "
     "format_textdirection_r_to_l format_underlined functions highlight insert_chart insert_comment "
     "insert_drive_file insert_emoticon insert_invitation insert_link insert_photo linear_scale merge_type "
     "mode_comment mode_edit monetization_on money_off multiline_chart pie_chart pie_chart_outlined publish "
     "short_text show_chart space_bar strikethrough_s text_fields title vertical_align_bottom "
     "vertical_align_center vertical_align_top wrap_text"},
    {"file",
     "attachment cloud cloud_circle cloud_done cloud_download cloud_off cloud_queue cloud_upload "
     "create_new_folder file_download file_upload folder folder_open folder_shared"},
    {"image",
     "add_a_photo add_to_photos adjust assistant assistant_photo audiotrack blur_circular blur_linear blur_off "
     "blur_on brightness_1 brightness_2 brightness_3 brightness_4 brightness_5 brightness_6 brightness_7 "
     "broken_image brush burst_mode camera camera_alt camera_front camera_rear camera_roll center_focus_strong "
     "center_focus_weak collections collections_bookmark color_lens colorize compare control_point "
     "control_point_duplicate crop crop_16_9 crop_3_2 crop_5_4 crop_7_5 crop_din crop_free crop_landscape "
     "crop_original crop_portrait crop_rotate crop_square dehaze details edit exposure exposure_neg_1 "
     "exposure_neg_2 exposure_plus_1 exposure_plus_2 exposure_zero filter filter_1 filter_2 filter_3 filter_4 "
     "filter_5 filter_6 filter_7 filter_8 filter_9 filter_9_plus filter_b_and_w filter_center_focus "
     "filter_drama filter_frames filter_hdr filter_none filter_tilt_shift filter_vintage flare flash_auto "
     "flash_off flash_on flip gradient grain grid_off grid_on hdr_off hdr_on hdr_strong hdr_weak healing image "
     "image_aspect_ratio iso landscape leak_add leak_remove lens linked_camera looks looks_3 looks_4 looks_5 "
     "looks_6 looks_one looks_two loupe monochrome_photos movie_creation movie_filter music_note nature "
     "nature_people navigate_before navigate_next palette panorama panorama_fish_eye panorama_horizontal "
     "panorama_vertical panorama_wide_angle photo photo_album photo_camera photo_filter photo_library "
     "photo_size_select_actual photo_size_select_large photo_size_select_small picture_as_pdf portrait "
     "remove_red_eye rotate_90_degrees_ccw rotate_left rotate_right slideshow straighten style switch_camera "
     "switch_video tag_faces texture timelapse timer timer_10 timer_3 timer_off tonality transform tune "
     "view_comfy view_compact vignette wb_auto wb_cloudy wb_incandescent wb_iridescent wb_sunny"},
    {"maps",
     "add_location beenhere directions directions_bike directions_boat directions_bus directions_car "
     "directions_railway directions_run directions_subway directions_transit directions_walk edit_location "
     "ev_station flight hotel layers layers_clear local_activity local_airport local_atm local_bar local_cafe "
     "local_car_wash local_convenience_store local_dining local_drink local_florist local_gas_station "
     "local_grocery_store local_hospital local_hotel local_laundry_service local_library local_mall "
     "local_movies local_offer local_parking local_pharmacy local_phone local_pizza local_play "
     "local_post_office local_printshop local_see local_shipping local_taxi map my_location navigation near_me "
     "person_pin person_pin_circle pin_drop place rate_review restaurant restaurant_menu satellite "
     "store_mall_directory streetview subway terrain traffic train tram transfer_within_a_station "
     "zoom_out_map"},
    {"navigation",
     "apps arrow_back arrow_downward arrow_drop_down arrow_drop_down_circle arrow_drop_up arrow_forward "
     "arrow_upward cancel check chevron_left chevron_right close expand_less expand_more first_page fullscreen "
     "fullscreen_exit last_page menu more_horiz more_vert refresh subdirectory_arrow_left "
     "subdirectory_arrow_right unfold_less unfold_more"},
    {"notification",
     "adb airline_seat_flat airline_seat_flat_angled airline_seat_individual_suite "
     "airline_seat_legroom_extra airline_seat_legroom_normal airline_seat_legroom_reduced "
     "airline_seat_recline_extra airline_seat_recline_normal bluetooth_audio confirmation_number disc_full "
     "do_not_disturb do_not_disturb_alt do_not_disturb_off do_not_disturb_on drive_eta enhanced_encryption "
     "event_available event_busy event_note folder_special live_tv mms more network_check network_locked "
     "no_encryption ondemand_video personal_video phone_bluetooth_speaker phone_forwarded phone_in_talk "
     "phone_locked phone_missed phone_paused power priority_high rv_hookup sd_card sim_card_alert sms "
     "sms_failed sync sync_disabled sync_problem system_update tap_and_play time_to_leave vibration voice_chat "
     "vpn_lock wc wifi"},
    {"places",
     "ac_unit airport_shuttle all_inclusive beach_access business_center casino child_care child_friendly "
     "fitness_center free_breakfast golf_course hot_tub kitchen pool room_service smoke_free smoking_rooms spa"},
    {"social",
     "cake domain group group_add location_city mood mood_bad notifications notifications_active "
     "notifications_none notifications_off notifications_paused pages party_mode people people_outline person "
     "person_add person_outline plus_one poll public school sentiment_dissatisfied sentiment_neutral "
     "sentiment_satisfied sentiment_very_dissatisfied sentiment_very_satisfied share whatshot"},
    {"toggle",
     "check_box check_box_outline_blank indeterminate_check_box radio_button_checked radio_button_unchecked "
     "star star_border star_half"},
};

// Keyword rules for the names no classic set holds, tried in this order.
const Category keywordRules[] = {
    {"toggle", "toggle check_box radio_button star"},
    {"alert", "warning error crisis_alert dangerous gpp_bad gpp_maybe"},
    {"navigation",
     "arrow arrows chevron expand unfold north south east west fullscreen menu apps close cancel refresh "
     "first_page last_page drag_indicator more"},
    {"editor",
     "format border align vertical_align insert chart title money attach functions table data schema "
     "numbers margin padding draw highlight text short_text wrap_text space_bar horizontal_rule line_axis "
     "polyline pentagon hexagon rectangle square shapes subscript superscript abc 123 currency euro mode_edit edit_note notes segment density"},
    {"file",
     "folder cloud file upload download downloading drive approval snippet_folder rule_folder topic "
     "workspaces source"},
    {"hardware",
     "keyboard laptop desktop computer tablet monitor mouse memory router scanner speaker headphones earbuds "
     "headset tv watch gamepad smartphone developer_board device devices dock cast toys videogame_asset "
     "browser_updated install_desktop install_mobile cable sd adf_scanner document_scanner lan dns hub "
     "phone_iphone mobile_friendly"},
    {"device",
     "5g battery bluetooth signal wifi network brightness gps screen storage nfc usb airplanemode mobiledata "
     "lte data_saver thermostat sensors dark_mode light_mode mode_night nightlight access_time access_alarm "
     "add_alarm alarm_on screenshot ad_units edgesensor_high edgesensor_low cell_tower mobiledata_off "
     "wallpaper widgets graphic_eq media_bluetooth_on media_bluetooth_off noise_aware noise_control_off "
     "system_security_update security_update reset_tv settings_suggest brightness_auto bloodtype "
     "nearby_error nearby_off radar sim_card_download grid_3x3 grid_4x4 h_plus_mobiledata price_change"},
    {"communication",
     "call chat phone email mail contact contacts comment comments message forum dialpad voicemail rss sip qr "
     "key present_to_all screen_share import unsubscribe contactless cell textsms duo mark_chat "
     "mark_email mark_unread quickreply 3p spoke nat hub domain_verification mark_as_unread alternate_email "
     "attach_email forward_to_inbox outgoing_mail cancel_presentation send_time_extension co_present "
     "person_add_disabled location_on location_off mobile_screen_share app_registration wifi_calling "
     "dialer_sip ring_volume swap_calls speaker_phone stay_current stay_primary"},
    {"av",
     "play pause stop music video videocam movie mic volume replay forward skip playlist queue album "
     "subtitles closed_caption hd library equalizer shuffle repeat loop audio audiotrack podcasts lyrics "
     "web web_asset hearing games explicit fiber new_releases recent_actors surround_sound spatial_audio "
     "spatial_tracking missed_video_call speed 1k 1k_plus 2k 2k_plus 3k 3k_plus 4k 4k_plus 5k 5k_plus 6k "
     "6k_plus 7k 7k_plus 8k 8k_plus 9k 9k_plus 10k 30fps 60fps hls hls_off hevc interpreter_mode "
     "multitrack_audio radio sort_by_alpha snooze airplay art_track av_timer branding_watermark "
     "call_to_action featured_play_list featured_video high_quality not_interested note remove_from_queue "
     "slow_motion_video subscriptions switch_video transcribe"},
    {"image",
     "photo photos image camera crop filter brightness flash hdr panorama blur exposure wb timer rotate flip "
     "lens looks palette color colorize tune grain gradient texture tonality vignette switch_camera "
     "collections slideshow burst center_focus control_point auto_awesome auto_fix face_retouching mp fps "
     "raw iso landscape portrait nature healing edit brush style adjust straighten transform deblur "
     "motion_photos animation dirty_lens 2mp 3mp 4mp 5mp 6mp 7mp 8mp 9mp 10mp 11mp 12mp 13mp 14mp 15mp "
     "16mp 17mp 18mp 19mp 20mp 21mp 22mp 23mp 24mp party_mode shutter_speed hide_image linked_camera "
     "cameraswitch imagesearch_roller invert_colors contrast opacity vrpano 360 view_comfy view_compact"},
    {"maps",
     "local directions map maps place pin location navigation flight hotel train tram subway bus car taxi "
     "bike traffic terrain layers restaurant dining food cafe park parking ev_station gas airport airline "
     "airlines railway route turn fork ramp roundabout u_turn straight streetview satellite near_me "
     "my_location hail atm moped scooter electric two_wheeler sailing ferry boat transit museum church "
     "mosque synagogue temple stadium attractions festival store storefront emergency fire pharmacy "
     "hospital medical medical_services police laundry car_repair tire_repair car_rental charging_station "
     "compass beenhere rate_review wrong_location where_to_vote signpost fmd_good fmd_bad tour "
     "travel_explore edit_road add_road remove_road alt_route commute departure_board connecting_airports "
     "multiple_stop merge ramen_dining set_meal fastfood tapas liquor wine_bar bakery_dining lunch_dining "
     "dinner_dining breakfast_dining brunch_dining icecream kebab_dining takeout_dining delivery_dining "
     "soup_kitchen rice_bowl egg egg_alt cookie flatware no_meals no_food coffee theaters theater_comedy "
     "castle fort moving plumbing handyman hvac electrical_services home_repair_service carpenter "
     "cleaning_services pest_control pest_control_rodent miscellaneous_services design_services "
     "real_estate_agent person_pin zoom_out_map zoom_in_map sos volunteer_activism"},
    {"places",
     "beach pool spa casino fitness golf kitchen bathroom bedroom bed house apartment cabin cottage chalet "
     "villa bungalow gite houseboat balcony roofing garage fence deck yard grass water waves ac_unit hot_tub "
     "smoke_free smoking child baby stroller crib escalator elevator stairs room_service airport_shuttle "
     "all_inclusive business_center free_breakfast foundation countertops fireplace microwave iron blender "
     "chair desk door door_back door_front door_sliding window blinds curtains roller_shades "
     "vertical_shades shower bathtub soap dry wash dry_cleaning outdoor_grill night_shelter nightlife "
     "other_houses holiday_village factory warehouse home meeting_room no_meeting_room living dining "
     "checkroom family_restroom baby_changing_station wheelchair_pickup no_stroller vape_free vaping_rooms "
     "tungsten light lightbulb flourescent wb_shade forest park agriculture compost recycling "
     "solar_power wind_power gas_meter electric_meter heat_pump propane propane_tank oil_barrel "
     "energy_savings_leaf eco cyclone flood landslide tornado tsunami volcano severe_cold storm thunderstorm "
     "sunny sunny_snowing snowing foggy cloudy_snowing air umbrella"},
    {"social",
     "person people group groups sentiment mood emoji sports public school share notifications domain "
     "location_city cake poll plus_one whatshot social man woman boy girl male female transgender elderly "
     "elderly_woman pregnant_woman psychology psychology_alt self_improvement handshake recommend "
     "military_tech engineering hiking skiing downhill_skiing surfing snowboarding kayaking kitesurfing "
     "sledding skateboarding snowmobile snowshoeing ice_skating roller_skating scuba_diving nordic_walking "
     "paragliding sick masks coronavirus sanitizer clean_hands vaccines science history_edu "
     "workspace_premium interests reduce_capacity social_distance connect_without_contact waving_hand "
     "front_hand back_hand sign_language facebook whatsapp telegram tiktok snapchat reddit discord wechat "
     "quora woo_commerce wordpress shopify paypal apple adobe javascript php html css fitbit logo_dev "
     "catching_pokemon diversity_1 face celebration cruelty_free follow_the_signs emoji_people "
     "6_ft_apart do_not_touch do_not_step no_adult_content king_bed single_bed 18_up_rating "
     "accessible_forward accessibility_new elderly noise_aware sports_score running_with_errors "
     "diamond piano piano_off"},
    {"notification",
     "sync sms mms airline_seat do_not_disturb do_disturb event disc_full encryption enhanced_encryption "
     "no_encryption sim_card vpn_lock wc power priority time_to_leave tap_and_play vibration voice_chat "
     "network_check network_locked ondemand_video personal_video live_tv adb confirmation_number "
     "confirmation_num drive_eta folder_special system_update support_agent notification_add "
     "circle_notifications edit_notifications mobiledata_off do_not_disturb_on_total_silence "
     "sms_failed wifi_off account_tree"},
    {"content",
     "add remove clear content copy paste cut archive unarchive inbox outbox drafts reply redo undo save "
     "send select deselect sort flag link report block backspace create gesture font_download text_format "
     "low_priority move_to_inbox next_week weekend markunread how_to_vote ballot calculate dynamic_feed "
     "stacked tag push_pin shield policy inventory amp_stories web_stories biotech square_foot "
     "filter_list filter_alt filter_list_off filter_alt_off content_paste_go content_paste_off "
     "content_paste_search copy_all file_copy save_alt save_as send_and_archive unpublished "
     "stream"},
};

// `framedName` is the icon name between two "_", so that a keyword matches whole words only.
bool hasKeyword(const QString &framedName, const QString &keyword)
{
    // The underscores put around the keyword have to meet those around the name: "star" becomes
    // "_star_", which is found in "_star_outline_" but not in "_start_". A keyword of several
    // words works the same way, so "radio_button" needs both words side by side and in that order.
    // An empty keyword would turn into "__" and match an empty framed name, which is one reason
    // tables() drops empty parts when it splits the rows.
    return framedName.contains(QLatin1Char('_') + keyword + QLatin1Char('_'));
}

// Parsed form of the two text tables, filled once by tables() and constant from then on. The
// members use different containers because exact names are looked up directly, where order is of
// no interest, while the rules have to be tried in sequence.
struct Tables
{
    // Icon name to category name, for example "home" to "action".
    QHash<QString, QString> classic;
    // One pair of category and keywords for each row of `keywordRules`, in the same order. This
    // has to remain an ordered list: "cloud_sync" holds the "file" keyword "cloud" and the
    // "notification" keyword "sync", and it lands in "file" only because that rule is reached
    // first.
    QList<QPair<QString, QStringList>> rules;
};

// Returns a reference to the one shared instance, so a lookup copies neither the hash nor the
// rules. The const keeps callers from changing what later lookups will see.
const Tables &tables()
{
    // A function-local static is initialised exactly once, and a second thread that arrives
    // meanwhile waits until it is done. Calling the lambda on the spot lets the object be filled
    // by loops and still be const. Nothing in the lambda may call categoryOf(), because that calls
    // tables() again, and re-entering the initialisation of a static that is still running is
    // undefined behaviour.
    static const Tables built = [] {
        Tables t;
        for (const Category &category : classicSets) {
            const QString name = QString::fromLatin1(category.name);
            // SkipEmptyParts discards the empty strings that a doubled or trailing space would
            // produce, so spacing mistakes of that kind do not file an empty name under a
            // category.
            const QStringList names = QString::fromLatin1(category.names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // insert() replaces the value of a key that is already present, so a name given in two
            // rows would take the category of the later row.
            for (const QString &icon : names)
                t.classic.insert(icon, name);
        }
        // No rule is called "action", since categoryOf() returns that when the rules are
        // exhausted. Because only whole words match, plurals and numbers glued to a unit need
        // keywords of their own: "photo" does not cover "photos", and "mp" does not cover "12mp",
        // which is why the rows spell out such forms.
        for (const Category &rule : keywordRules) {
            // Appending keeps the order of the rows, on which the first-match search in
            // categoryOf() depends.
            t.rules.append({QString::fromLatin1(rule.name),
                            QString::fromLatin1(rule.names).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
        }
        return t;
    }();
    return built;
}

} // namespace

// Reads `classicSets` directly rather than through tables(), because the hash there has lost the
// order of the rows. The index of a name in the result is the rank icons() sorts by: "alert" is 0,
// "hardware" 1, "action" 2, and so on up to "toggle" at 15. A new list is built on each call, so
// code that needs it in a loop does better to fetch it once beforehand.
QStringList MaterialIconCatalog::categories()
{
    QStringList names;
    for (const Category &category : classicSets)
        names << QString::fromLatin1(category.name);
    return names;
}

// The exact name is tried first so that a classic icon keeps its category whatever its words
// suggest: "home" is "action", while "home_work", which no classic row holds, goes on to the rules
// and becomes "places" through the keyword "home". The argument is the bare icon name without a
// "category/" prefix, since a slash would spoil the word matching. An empty string matches no
// entry and no keyword and ends as "action".
QString MaterialIconCatalog::categoryOf(const QString &name)
{
    const Tables &t = tables();
    // A single search gives both the answer whether the name is classic and the category itself,
    // and a missing name adds nothing to the shared hash.
    const auto classic = t.classic.constFind(name);
    if (classic != t.classic.cend())
        return classic.value();
    // The frame gives the first and last word an underscore on both sides, just as the inner words
    // have. "folder_zip" becomes "_folder_zip_", in which the "file" keyword "folder" can be found
    // as "_folder_"; without the leading underscore that search would fail. The string is the same
    // for all keywords, so it is built once outside the loops.
    const QString framed = QLatin1Char('_') + name + QLatin1Char('_');
    // The order of the rules settles names that fit several of them. "edit_note" is a keyword of
    // "editor", which comes before "image" with its plain "edit", so "edit_note" goes to "editor"
    // while "edit_off" passes on to "image". A keyword added to an early rule can therefore take
    // names away from the later ones, and a keyword added to a late rule does not affect names
    // that an earlier rule already catches.
    for (const auto &rule : t.rules) {
        // Within one rule the order of the keywords does not matter, because whichever matches
        // first, the same category is returned.
        for (const QString &keyword : rule.second) {
            if (hasKeyword(framed, keyword))
                return rule.first;
        }
    }
    // This is the only way a name outside the classic sets gets into "action". "rocket_launch" is
    // such a case: neither of its words is a keyword, although "launch" on its own is a classic
    // name.
    return QStringLiteral("action");
}

// The first call does all the work, and later calls return copies of the stored list. Such copies
// share their data until one is changed, so they cost little, and a caller that edits its copy
// leaves the stored list as it was. The list is never refreshed, which fits the CONSTANT property
// that reads it: QML gets no change signal and would not notice a different result.
QStringList MaterialIconCatalog::icons()
{
    // While this initialisation runs, categoryOf() triggers the separate one inside tables(). That
    // nesting works because neither of them calls back into icons(); if one did, this static would
    // be entered again before it was complete.
    static const QStringList sorted = [] {
        // Fetched once, as it supplies the rank for each icon in the loop below.
        const QStringList order = categories();
        // Sort record that lives only while the list is built. Rank and key are worked out once
        // per icon, because doing so in the comparison would repeat the keyword search and the
        // upper-casing for each pair compared.
        struct Icon
        {
            // Index into `order` rather than the category's name. Comparing the names would sort
            // the categories alphabetically and put "action" ahead of "alert".
            int category;
            // Upper case changes where the underscore sorts, since its code lies after "Z" but
            // before "a". In "DEVICES_OTHER" and "DEVICE_HUB" the first difference is "S" (0x53)
            // against "_" (0x5F), so the former comes first; in lower case "s" is 0x73 and the two
            // would swap. The key serves for comparison only.
            QString key;
            // Finished list entry with the name spelled as in the icon table.
            // MaterialIconProvider::iconName() keeps only what follows the last slash, so it gets
            // the icon name back from such a path.
            QString path;
        };
        QList<Icon> all;
        // The final size is known beforehand, one record per table entry, so the appends need not
        // grow the list step by step.
        all.reserve(int(MaterialIconTable::entryCount));
        for (std::size_t i = 0; i < MaterialIconTable::entryCount; ++i) {
            const QString name = QString::fromLatin1(MaterialIconTable::entries[i].name);
            const QString category = categoryOf(name);
            // The values follow the member order of Icon: rank, key, path. "folder_zip" gives 8,
            // "FOLDER_ZIP" and "file/folder_zip", as "file" is the ninth category. The cast to int
            // is needed where indexOf() returns the wider qsizetype, as in Qt 6, because braces do
            // not allow a narrowing conversion.
            all.append({int(order.indexOf(category)), name.toUpper(), category + QLatin1Char('/') + name});
        }
        // std::sort is not stable, so two entries with equal rank and equal key would come out in
        // no particular order. Names that differ by more than case avoid this.
        std::sort(all.begin(), all.end(), [](const Icon &a, const Icon &b) {
            // The rank decides first and the key only within one category, which keeps each
            // category in one unbroken block. Strings are compared by character code and not by
            // locale, so the order does not depend on the user's language. The comparison has to
            // stay a strict "less than", as std::sort requires.
            return a.category != b.category ? a.category < b.category : a.key < b.key;
        });
        QStringList paths;
        paths.reserve(all.size());
        // Only the paths outlive the lambda. The const view lets the loop use const iterators, so
        // the list has no reason to detach.
        for (const Icon &icon : std::as_const(all))
            paths << icon.path;
        return paths;
    }();
    return sorted;
}
